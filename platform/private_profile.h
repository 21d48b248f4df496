// Ini files read the way Windows reads private profile strings: section and
// key names ignore case, blanks around names and values are dropped, one pair
// of enclosing quotes is dropped from a value, the first matching section and
// key win, and lines starting with ";" are comments. Text written in the
// ANSI code page is read as such (ansi_text.h), and so is UTF-16 with a
// byte-order mark (utf16_file_text.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

// An ini text parsed once, for many lookups.
class Profile {
 public:
  explicit Profile(std::string_view content);
  // The value of `key` in `section`; nullopt when the section or key is missing.
  std::optional<std::string> Value(std::string_view section, std::string_view key) const;

  // The names as written, in the order they first appear, so a message can
  // name what a file holds instead of what was looked for.
  std::vector<std::string> Sections() const;
  // The key names of `section`; none when the section is missing.
  std::vector<std::string> Keys(std::string_view section) const;

 private:
  struct Section {
    std::string name;                                     // as written
    std::vector<std::string> keys;                        // as written, first ones
    std::unordered_map<std::u32string, std::string> values;  // key's case key -> value; first ones win
  };
  std::vector<Section> sections_;
  std::unordered_map<std::u32string, size_t> index_;  // section name's case key -> its place
};

// The value of `key` in `section` of the ini text `content`; nullopt when the
// section or key is missing.
std::optional<std::string> ProfileValue(std::string_view content, std::string_view section,
                                        std::string_view key);

}  // namespace platform
