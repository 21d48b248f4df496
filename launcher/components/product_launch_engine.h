// The product's own launch engine, reached through automation where the
// product is installed. Arguments go in the kinds the engine declares them,
// by reference where it takes the launcher's own fields.
#pragma once

#include <memory>

#include "launcher/components/launch_engine/launch_engine.h"
#include "platform/automation.h"

namespace launcher {

inline constexpr char kLaunchEngineClass[] = "{DCC2E4D0-0741-4E0C-A1CE-5216A018115F}";

class ProductLaunchEngine : public LaunchEngine {
 public:
  explicit ProductLaunchEngine(std::unique_ptr<platform::AutomationObject> object);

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

 private:
  void SetTruth(const char* operation, Truth value);

  std::unique_ptr<platform::AutomationObject> object_;
};

}  // namespace launcher
