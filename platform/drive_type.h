// The kind of drive a letter names, as the programs decide by it: the media
// prompt for removable drives and CD-ROMs, no drive at all for a letter that
// names none.
#pragma once

namespace platform {

// Windows drive types (GetDriveTypeA results).
enum DriveType : int {
  kDriveUnknown = 0,
  kDriveNoRootDir = 1,
  kDriveRemovable = 2,
  kDriveFixed = 3,
  kDriveRemote = 4,
  kDriveCdRom = 5,
  kDriveRamDisk = 6,
};

// The type of the drive's root "<letter>:\"; kDriveNoRootDir for anything
// but a letter.
int DriveTypeOf(char letter);

}  // namespace platform
