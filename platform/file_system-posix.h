// Inside the platform layer only: what the POSIX file code shares.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// The system's text for errno.
std::string ErrnoText();

// Writes all of `data` to `fd`, at its position or at `offset`, going on
// after short writes and interruptions; false with the reason in *error.
bool WriteWhole(int fd, const char* data, size_t size, std::optional<uint64_t> offset, std::string* error);

}  // namespace platform
