// Inside the platform layer only: the part of ProbeFile (files.h) that asks
// the system, for one path.
#pragma once

#include <string>

namespace platform {

// OpenFile(OF_EXIST)'s answer for the file at this Windows path; 3 when it
// names no host path.
int ProbePath(const std::string& path);
// The same for a path as the system names it, such as one the program search
// found.
int ProbeHostFile(const std::string& host);

}  // namespace platform
