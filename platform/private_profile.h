// Ini files read the way Windows reads private profile strings: section and
// key names ignore case, blanks around names and values are dropped, one pair
// of enclosing quotes is dropped from a value, the first matching section and
// key win, and lines starting with ";" are comments.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The value of `key` in `section` of the ini text `content`; nullopt when the
// section or key is missing.
std::optional<std::string> ProfileValue(std::string_view content, std::string_view section,
                                        std::string_view key);

// ASCII case-insensitive equality, as the profile functions compare names.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace platform
