// The desktop message box, where a display can be opened.
#pragma once

#include "platform/dialog.h"

namespace platform {

// nullptr when no display is named or the build has no desktop support. The
// desktop toolkit starts with the first box; should it fail to reach the
// display, that box and the later ones go to the console. On Windows the
// system's own message box, always; where it cannot be shown, the console.
Dialog* OpenDesktopDialog();

}  // namespace platform
