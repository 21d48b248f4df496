// The desktop message box, where a display can be opened.
#pragma once

#include "platform/dialog.h"

namespace platform {

// nullptr when there is no display or the build has no desktop support.
Dialog* OpenDesktopDialog();

}  // namespace platform
