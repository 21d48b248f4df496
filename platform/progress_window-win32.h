// Inside the platform layer only: the progress box as a window of the
// system's own, for the desktop dialog of Windows.
#pragma once

#include "platform/windows_api.h"
#include "platform/work_progress.h"

namespace platform {

// Shows how far `work` got until it finishes; Cancel asks it to stop. False
// at once when no window can be made (no desktop).
bool ShowProgressWindow(const ProgressBox& box, WorkProgress& work);

}  // namespace platform
