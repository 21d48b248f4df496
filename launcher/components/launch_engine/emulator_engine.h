// The launch engine: starts the game in the emulator the database's
// Emulators.ini names, with arguments built from that emulator's template. A
// game kept in an archive is unpacked into the temporary folder first (unless
// the emulator opens archives itself) and, after a run that was waited for,
// what the emulator changed goes back into the archive as the ReZip settings
// say. The list is read afresh for every game, and what was done is told in
// the engine's own log (engine_log.h).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "launcher/components/archives/archive_write_back.h"
#include "launcher/components/archives/game_request.h"
#include "launcher/components/launch_engine/emulators_ini.h"
#include "launcher/components/launch_engine/engine_log.h"
#include "launcher/components/launch_engine/launch_engine.h"
#include "platform/dialog.h"

namespace launcher {

class UnpackedGame;

class EmulatorEngine : public LaunchEngine {
 public:
  // `program_folder`: the launcher's folder in Windows form, ending in "\".
  // `dialog` asks and tells about writing archives back; nullptr for the
  // system's, opened only when a box is shown.
  explicit EmulatorEngine(std::string program_folder, platform::Dialog* dialog = nullptr);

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
  platform::Dialog& dialog();
  // The emulator list and the path it is named by in messages.
  struct EmulatorList {
    std::string path;
    EmulatorsIni ini;
  };
  // What the emulator is started with, and what says which one failed.
  struct EmulatorCommand {
    std::string label;  // the emulator and its list
    std::string program;
    std::vector<std::string> args;
    std::vector<std::string> environment;
    std::string work_folder;
    std::vector<std::string> warnings;  // about the arguments; a later failure names them

    std::string Failed(const std::string& why) const;
  };

  // RunGame's work in steps, told in `log`; a step that fails gives why, which
  // is the launch's error.
  std::string Launch(EngineLog& log, int32_t emulator_index, GameRequest& game);
  std::optional<EmulatorList> ReadEmulatorList(EngineLog& log, std::string* error);
  std::optional<EmulatorEntry> FindEmulator(EngineLog& log, const EmulatorList& list, int32_t emulator_index,
                                            std::string* error);
  // Fills in where the game and the temporary folder are on this system;
  // "" when the game file is there.
  std::string FindGame(EngineLog& log, GameRequest& game);
  void ClearEarlierRuns(EngineLog& log, const GameRequest& game);
  // `unpacked` stays empty when the game file is no archive.
  std::string UnpackGame(EngineLog& log, const EmulatorsIni& ini, const GameRequest& game,
                         std::unique_ptr<UnpackedGame>* unpacked);
  std::optional<EmulatorCommand> PrepareCommand(EngineLog& log, const EmulatorEntry& emulator,
                                                const std::string& label, const GameRequest& game,
                                                const std::string& run_file, std::string* error);
  // Starts it and, when waited for, writes back what it changed.
  std::string RunEmulator(EngineLog& log, const EmulatorCommand& command, const GameRequest& game,
                          UnpackedGame* unpacked);

  std::string program_folder_;
  platform::Dialog* dialog_;
  std::string database_name_;
  Truth initial_switch_ = kFalse;
  Truth wait_for_exit_ = kFalse;
  ReZipSettings rezip_;
};

// The engine the launcher uses; `dialog` as for EmulatorEngine.
std::unique_ptr<LaunchEngine> CreateLaunchEngine(const std::string& program_folder, platform::Dialog* dialog = nullptr);

}  // namespace launcher
