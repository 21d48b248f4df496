// The built-in placeholders an emulator's arguments can use for one game, and
// the game's own Key=Value lines beside them.
#pragma once

#include <cstdint>
#include <string>

#include "launcher/components/launch_engine/argument_template.h"

namespace launcher {

struct GameValues {
  std::string database_name;
  std::string host_game_path;  // already translated
  std::string temp_path;       // Windows path
  std::string file_to_run;
  int32_t filename_index = 0;
  int32_t players_from = 0;
  int32_t players_to = 0;
  int32_t control = 0;
  int32_t pal_ntsc = 0;
  bool true_drive = false;
  std::string zandrel;
};

// ROM, ROMDIR, ROMFILE, BASENAME, DATABASE, TEMP, FILETORUN, FILEINDEX,
// PLAYERSFROM, PLAYERSTO, PALNTSC, CONTROL, TRUEDRIVE, then the game's keys.
// A temporary folder on no drive makes only %TEMP% fail.
Placeholders GamePlaceholders(const GameValues& game);

}  // namespace launcher
