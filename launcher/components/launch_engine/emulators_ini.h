// A database's emulator list, "Emulators.ini" in the database's folder:
//   [Emulators]  Default=<number>
//   [Emulator<number>]  Name=, Program=, Arguments=, Folder=, Environment=, Archives=
//   [Archives]  MaxUnpackedMB=, MaxEntries=
// An emulator is defined when its section has a Program entry; when it is
// not, the message names what the file holds instead.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "launcher/components/archives/archive_limits.h"
#include "platform/private_profile.h"

namespace launcher {

struct EmulatorEntry {
  int32_t number = 0;
  std::string name;                       // "" when not given
  std::string program;                    // as written
  std::string arguments;                  // the argument template, "" when not given
  std::string folder;                     // working folder as written, "" for the game's folder
  std::string environment;                // NAME=VALUE arguments as written, "" when not given
  bool opens_archives = false;            // Archives=1: given archived games as they are
  std::vector<std::string> unknown_keys;  // what else its section holds, each with a hint when it has one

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

  // The bounds on unpacking a game's archive; the defaults where the file
  // gives none. nullopt with the reason in *error for a value that is not a
  // whole number above 0.
  std::optional<ArchiveLimits> Limits(std::string* error) const;

 private:
  std::string path_;
  platform::Profile profile_;
};

}  // namespace launcher
