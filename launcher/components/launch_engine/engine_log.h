// The engine's own account of a launch, "Quorvel-launch.log" beside the run
// log: the emulator chosen, the program found, each argument as passed, the
// working folder and environment, what was unpacked and what writing back
// did, and warnings on the way. Written afresh for every game, plain text,
// and best effort: a log that cannot be written never fails the launch.
#pragma once

#include <memory>
#include <string>

#include "platform/files.h"

namespace launcher {

inline constexpr char kEngineLogName[] = "Quorvel-launch.log";

class EngineLog {
 public:
  // The log in `program_folder` (Windows form): an old one is removed and a
  // new file made, never through a link left in its place.
  explicit EngineLog(const std::string& program_folder);

  // One line; silently nothing once the file could not be made or written.
  void Line(const std::string& text);
  // "<what>: <value>".
  void Field(const std::string& what, const std::string& value) { Line(what + ": " + value); }

 private:
  std::unique_ptr<platform::TextFileWriter> file_;
};

}  // namespace launcher
