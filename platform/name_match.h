// File-name comparison ignoring case the way Windows file systems do, for
// ASCII and the Latin-1 letters in UTF-8.
#pragma once

#include <string_view>

namespace platform {

bool NamesMatchIgnoringCase(std::string_view a, std::string_view b);

}  // namespace platform
