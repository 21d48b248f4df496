// Ini files read the way Windows reads private profile strings: section and
// key names ignore case, blanks around names and values are dropped, one pair
// of enclosing quotes is dropped from a value, the first matching section and
// key win, and lines starting with ";" are comments. Text written in the
// ANSI code page is read as such (ansi_text.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace platform {

// An ini text parsed once, for many lookups.
class Profile {
 public:
  explicit Profile(std::string_view content);
  // The value of `key` in `section`; nullopt when the section or key is missing.
  std::optional<std::string> Value(std::string_view section, std::string_view key) const;

 private:
  // Lower-cased section name -> lower-cased key -> value; first ones win.
  std::unordered_map<std::string, std::unordered_map<std::string, std::string>> sections_;
};

// The value of `key` in `section` of the ini text `content`; nullopt when the
// section or key is missing.
std::optional<std::string> ProfileValue(std::string_view content, std::string_view section,
                                        std::string_view key);

// ASCII case-insensitive equality, as the profile functions compare names.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace platform
