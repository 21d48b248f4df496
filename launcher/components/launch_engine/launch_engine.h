// The launch engine as the launcher sees it: the seven operations it calls to
// have a game started in an emulator. A failing operation raises
// RuntimeError; RunGame's result is "" when the engine reports no
// error, else its error text.
#pragma once

#include <cstdint>
#include <string>

#include "platform/truth.h"

namespace launcher {

using platform::kFalse;
using platform::kTrue;
using platform::ToTruth;
using platform::Truth;
using platform::TruthText;

class LaunchEngine {
 public:
  virtual ~LaunchEngine() = default;
  virtual void SetInitialSwitch(Truth value) = 0;
  virtual void SetDatabaseName(std::string& name) = 0;
  virtual void SetReZipNotify(Truth value) = 0;
  virtual void SetReZipOptions(Truth rezip_games, Truth rezip_ask, int32_t& rezip_additional) = 0;
  virtual void SetReZipLegacy(Truth value) = 0;
  virtual void SetWaitForExit(Truth value) = 0;
  virtual std::string RunGame(int32_t emulator_index, std::string& game_path, int32_t filename_index,
                              std::string& file_to_run, std::string& temp_path, Truth initial_flag,
                              int32_t players_from, int32_t players_to, int32_t& control,
                              std::string& comment, std::string& v_comment, int32_t& pal_ntsc,
                              Truth true_drive_emu, std::string& zandrel) = 0;
};

}  // namespace launcher
