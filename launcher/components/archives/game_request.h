// What the launch engine knows about the game for one run, built once from
// the arguments it was given: the unpacking and the emulator's placeholders
// both read it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace launcher {

struct GameRequest {
  std::string display;       // the game file as the user knows it, for messages
  std::string host_path;     // the same on this system, links kept
  std::string file;          // FindGameFile's answer; "" when there was none
  std::string temp_display;  // the temporary folder as the user knows it
  std::string temp_folder;   // the same on this system; "" when it is missing
  std::string database_name;
  std::string file_to_run;
  int32_t filename_index = 0;
  int32_t players_from = 0;
  int32_t players_to = 0;
  int32_t control = 0;
  int32_t pal_ntsc = 0;
  bool true_drive = false;
  std::string zandrel;  // the game's own Key=Value lines
};

// The one look at the game file: its path with every link resolved, since an
// archive is written back where its data lives; nullopt when no file is
// there (nothing, or a folder).
std::optional<std::string> FindGameFile(const std::string& host_path);

}  // namespace launcher
