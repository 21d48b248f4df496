/*
 * Fills the placeholder table for one game from its request and the file to run. The path is put
 * into the host's separators first, and the folder, file and base names are all cut from that
 * result.
 */
#include "launcher/components/launch_engine/game_placeholders.h"

#include <cstring>
#include <optional>

#include "platform/host_path.h"
#include "platform/host_separators.h"

namespace launcher {

Placeholders GamePlaceholders(const GameRequest& game, const std::string& run_file) {
  const std::string rom = platform::NativeSeparators(run_file);
  // Without a separator the search gives npos, and npos + 1 wraps to 0, which keeps the whole
  // string.
  std::string file = rom.substr(rom.find_last_of(platform::kHostSeparators) + 1);
  size_t dot = file.find_last_of('.');
  // A leading dot starts no extension, so ".hidden" stays whole, while "a.b.adf" gives "a.b".
  std::string base = dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);

  Placeholders values;
  values.AddGameKeys(game.zandrel);
  values.Set("ROM", rom);
  values.Set("ROMDIR", platform::HostParentFolder(rom));
  values.Set("ROMFILE", file);
  values.Set("BASENAME", base);
  values.Set("DATABASE", game.database_name);
  if (std::optional<std::string> temp = platform::ToHostPath(game.temp_display)) {
    // Without its closing separator, as %ROMDIR% is; a root keeps its own.
    while (temp->size() > 1 && std::strchr(platform::kHostSeparators, temp->back()) &&
           (*temp)[temp->size() - 2] != ':') {
      temp->pop_back();
    }
    values.Set("TEMP", *temp);
  } else {
    values.SetUnavailable("TEMP", "the temporary folder \"" + game.temp_display + "\" is not on any drive");
  }
  values.Set("FILETORUN", game.file_to_run);
  values.Set("FILEINDEX", std::to_string(game.filename_index));
  values.Set("PLAYERSFROM", std::to_string(game.players_from));
  values.Set("PLAYERSTO", std::to_string(game.players_to));
  values.Set("PALNTSC", std::to_string(game.pal_ntsc));
  values.Set("CONTROL", std::to_string(game.control));
  values.Set("TRUEDRIVE", game.true_drive ? "1" : "0");
  return values;
}

}  // namespace launcher
