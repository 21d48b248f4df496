/*
 * Turns two byte counts into the text and the bar fraction of a progress box.
 */
#include "platform/progress_text.h"

#include <cstdio>

namespace platform {

namespace {

std::string Size(uint64_t bytes) {
  static const char* const kUnits[] = {"KiB", "MiB", "GiB", "TiB"};
  if (bytes < 1024) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
  double value = static_cast<double>(bytes) / 1024;
  size_t unit = 0;
  // 1536 bytes give "1.5 KiB"; the second condition stops at TiB, however large the value.
  while (value >= 1024 && unit + 1 < sizeof kUnits / sizeof kUnits[0]) {
    value /= 1024;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
  return text;
}

}  // namespace

std::string ProgressAmount(uint64_t done, uint64_t expected) {
  if (expected == 0) return Size(done);
  // With 2048 done of 1024 expected, both sides read "2.0 KiB".
  return Size(done) + " of " + Size(expected < done ? done : expected);
}

double ProgressFraction(uint64_t done, uint64_t expected) {
  if (expected == 0) return -1;
  // Keeps the fraction from passing 1 when the expected total was too low.
  if (done >= expected) return 1;
  return static_cast<double>(done) / static_cast<double>(expected);
}

}  // namespace platform
