/*
 * Answers for a letter from the process-wide drive map.
 */
#include "platform/drive_type.h"

#include "platform/drive_map.h"

namespace platform {

int DriveTypeOf(char letter) { return Drives().DriveTypeOf(letter); }

}  // namespace platform
