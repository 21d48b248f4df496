// Where a program named by a job lives on the host: a Windows path through
// the drive map (relative to the current folder), a host path as it stands,
// and a bare name in the current folder and then on PATH, the same places
// the existence check looks.
#pragma once

#include <optional>
#include <string>

namespace jobrunner {

// nullopt when the path lies on no drive. A bare name found nowhere gives
// its place in the current folder, so starting it reports it missing.
std::optional<std::string> FindProgram(const std::string& name);

}  // namespace jobrunner
