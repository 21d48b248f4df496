/*
 * Wraps localtime_s, whose nonzero error code becomes nullopt and whose result is returned by
 * value.
 */
#include "platform/local_time.h"

#include <time.h>

namespace platform {

std::optional<std::tm> LocalTime(int64_t seconds) {
  const time_t t = static_cast<time_t>(seconds);
  std::tm local{};
  if (localtime_s(&local, &t) != 0) return std::nullopt;
  return local;
}

}  // namespace platform
