// Ini files read the way Windows reads private profile strings: section and
// key names ignore case (letter_case.h), blanks around names and values are dropped, one pair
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
  // Section name's case key -> key's case key -> value; first ones win.
  std::unordered_map<std::u32string, std::unordered_map<std::u32string, std::string>> sections_;
};

// The value of `key` in `section` of the ini text `content`; nullopt when the
// section or key is missing.
std::optional<std::string> ProfileValue(std::string_view content, std::string_view section,
                                        std::string_view key);

}  // namespace platform
