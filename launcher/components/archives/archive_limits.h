// How much one game's archive may unpack to, so an archive bomb ends in an
// error instead of a full disk. Emulators.ini [Archives] can change both.
#pragma once

#include <cstdint>

namespace launcher {

struct ArchiveLimits {
  int64_t max_unpacked_mb = 2048;
  int64_t max_entries = 10000;
};

}  // namespace launcher
