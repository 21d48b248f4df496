// How a box names a file: a name from the job file can be any length, and a
// box as wide as a huge name helps nobody.
#pragma once

#include <string>

namespace jobrunner {

// Longer names show only their start and end, which say where and what.
constexpr size_t kBoxNameMax = 260;

// `name` itself up to kBoxNameMax bytes; else its start, "...", its end, in
// kBoxNameMax bytes all told, cut between UTF-8 characters.
std::string BoxName(const std::string& name);

}  // namespace jobrunner
