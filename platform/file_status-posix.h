// Inside the platform layer only: a FileStatus from what stat() says, for
// every place that has one in hand (a path looked at, a file opened).
#pragma once

#include <sys/stat.h>

#include "platform/file_ops.h"

namespace platform {

FileStatus StatusFromStat(const struct stat& st);

}  // namespace platform
