// Windows has no session bus: a program started without a console shows its
// failures in its message boxes and its log, as it always has.
#include "platform/desktop_notice.h"

namespace platform {

void SendDesktopNotice(const std::string& /*summary*/, const std::string& /*body*/) {}

}  // namespace platform
