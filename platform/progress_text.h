// The words a progress box shows for how far the work got, the same on the
// desktop and the console.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// "12.3 MiB of 45.6 MiB" (binary units, as they are computed); "12.3 MiB"
// while the total is unknown. The total is a guess from the archive's
// headers, so what was counted wins over it.
std::string ProgressAmount(uint64_t done, uint64_t expected);

// Done out of expected, 0 to 1; negative while the total is unknown.
double ProgressFraction(uint64_t done, uint64_t expected);

}  // namespace platform
