// How a path under the temporary folder is named to a person: in the
// temporary folder's Windows form, which the run log uses throughout, and
// where the drive map makes it read otherwise, the path on this system after
// it in brackets, so that a Linux user can go there.
#pragma once

#include <string>

namespace launcher {

// `host` (a host path) as under `temp_display` when it lies below
// `temp_host`; else `host` itself.
std::string TempDisplay(const std::string& host, const std::string& temp_host, const std::string& temp_display);

}  // namespace launcher
