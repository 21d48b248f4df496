// The launch engine: starts the game in the emulator the database's
// Emulators.ini names, with arguments built from that emulator's template.
// It reads the list afresh for every game and never writes a file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "launcher/components/launch_engine.h"

namespace launcher {

// Kept for archive handling, which does not exist yet.
struct ReZipSettings {
  Truth notify = kFalse;
  Truth games = kFalse;
  Truth ask = kFalse;
  int32_t additional = 0;
  Truth legacy = kFalse;
};

class EmulatorEngine : public LaunchEngine {
 public:
  // `program_folder`: the launcher's folder in Windows form, ending in "\".
  explicit EmulatorEngine(std::string program_folder);

  void SetInitialSwitch(Truth value) override;
  void SetDatabaseName(std::string& name) override;
  void SetReZipNotify(Truth value) override;
  void SetReZipOptions(Truth rezip_games, Truth rezip_ask, int32_t& rezip_additional) override;
  void SetReZipLegacy(Truth value) override;
  void SetWaitForExit(Truth value) override;
  std::string RunGame(int32_t emulator_index, std::string& game_path, int32_t filename_index, std::string& file_to_run,
                      std::string& temp_path, Truth initial_flag, int32_t players_from, int32_t players_to,
                      int32_t& control, std::string& comment, std::string& v_comment, int32_t& pal_ntsc,
                      Truth true_drive_emu, std::string& zandrel) override;

  const ReZipSettings& rezip() const { return rezip_; }

 private:
  std::string program_folder_;
  std::string database_name_;
  Truth initial_switch_ = kFalse;
  Truth wait_for_exit_ = kFalse;
  ReZipSettings rezip_;
};

// The engine the launcher uses.
std::unique_ptr<LaunchEngine> CreateLaunchEngine(const std::string& program_folder);

}  // namespace launcher
