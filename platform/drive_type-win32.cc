/*
 * Asks Windows for the type of a drive's root, after turning away anything but an ASCII letter.
 */
#include "platform/drive_type.h"

#include "platform/windows_api.h"

namespace platform {

int DriveTypeOf(char letter) {
  if (!((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z'))) return kDriveNoRootDir;
  const wchar_t root[] = {static_cast<wchar_t>(letter), L':', L'\\', L'\0'};
  return static_cast<int>(GetDriveTypeW(root));
}

}  // namespace platform
