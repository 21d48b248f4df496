// Truth values as both programs keep them: 16 bits, -1 true, 0 false.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

using Truth = int16_t;
constexpr Truth kTrue = -1;
constexpr Truth kFalse = 0;

inline Truth ToTruth(bool b) { return b ? kTrue : kFalse; }
// As a truth value reads in a log line.
inline std::string TruthText(Truth t) { return t != 0 ? "True" : "False"; }

}  // namespace platform
