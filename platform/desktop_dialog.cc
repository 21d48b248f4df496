#include "platform/desktop_dialog.h"

namespace platform {

// Desktop boxes come with their own implementation; until then every box
// goes to the console.
Dialog* OpenDesktopDialog() { return nullptr; }

}  // namespace platform
