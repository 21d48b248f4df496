// Whether a failed run is also told as a desktop notice: only where no one
// reads its standard error (started from a desktop entry or a frontend, no
// terminal on its input or its error output) and a display says a person
// sits at a desktop, unless Vantorra.ini's setting turns notices off.
#pragma once

#include <string>

#include "platform/desktop_notice.h"

namespace launcher {

// Where the setting lives: "[Quorvel] DesktopNotifications" of Vantorra.ini.
inline constexpr char kNoticeSection[] = "Quorvel";
inline constexpr char kNoticeKey[] = "DesktopNotifications";

// `setting` is the value as read ("" when absent); "0" turns notices off.
bool FailureNoticeWanted(const platform::DesktopSession& session, const std::string& setting);

}  // namespace launcher
