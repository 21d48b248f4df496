// Builds without a desktop toolkit: every box goes to the console.
#if !HAVE_GTK

#include "platform/desktop_dialog.h"

namespace platform {

Dialog* OpenDesktopDialog() { return nullptr; }

}  // namespace platform

#endif  // !HAVE_GTK
