// The built-in placeholders an emulator's arguments can use for one game, and
// the game's own Key=Value lines beside them.
#pragma once

#include <string>

#include "launcher/components/archives/game_request.h"
#include "launcher/components/launch_engine/argument_template.h"

namespace launcher {

// ROM, ROMDIR, ROMFILE, BASENAME, DATABASE, TEMP, FILETORUN, FILEINDEX,
// PLAYERSFROM, PLAYERSTO, PALNTSC, CONTROL, TRUEDRIVE, then the game's keys;
// the ROM ones name `run_file`, the host path the emulator is started on. A
// temporary folder on no drive makes only %TEMP% fail.
Placeholders GamePlaceholders(const GameRequest& game, const std::string& run_file);

}  // namespace launcher
