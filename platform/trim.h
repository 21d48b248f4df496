// Text without the blanks at either end. Which characters count as blanks is
// each caller's rule (a job file: spaces only; an ini file: spaces and tabs).
#pragma once

#include <string_view>

namespace platform {

inline std::string_view Trim(std::string_view text, std::string_view blanks = " \t") {
  const size_t begin = text.find_first_not_of(blanks);
  if (begin == std::string_view::npos) return {};
  return text.substr(begin, text.find_last_not_of(blanks) - begin + 1);
}

}  // namespace platform
