// A database's emulator list, "Emulators.ini" in the database's folder:
//   [Emulators]  Default=<number>
//   [Emulator<number>]  Name=, Program=, Arguments=, Folder=
// An emulator is defined when its section has a Program entry.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/private_profile.h"

namespace launcher {

struct EmulatorEntry {
  int32_t number = 0;
  std::string name;       // "" when not given
  std::string program;    // as written
  std::string arguments;  // the argument template, "" when not given
  std::string folder;     // working folder as written, "" for the game's folder

  // "Emulator 2" or "Emulator 2 (Name)", for messages.
  std::string Label() const;
};

class EmulatorsIni {
 public:
  // `path` names the file in messages; `content` is its text.
  EmulatorsIni(std::string path, const std::string& content);

  // The emulator `number` names, -1 for the default one; nullopt with the
  // reason in *error.
  std::optional<EmulatorEntry> Find(int32_t number, std::string* error) const;

 private:
  std::string path_;
  platform::Profile profile_;
};

}  // namespace launcher
