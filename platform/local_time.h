// Calendar time in the system's time zone.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>

namespace platform {

// `seconds` since the epoch as local time; nullopt where the system cannot
// say (out of its range).
std::optional<std::tm> LocalTime(int64_t seconds);

}  // namespace platform
