// Text comparison the way the database engine does it: characters of UTF-8
// text, equal ignoring case by the one rule names follow everywhere
// (platform/letter_case.h). It ignores nothing but case.
#pragma once

#include "platform/letter_case.h"
#include "platform/utf8_code_points.h"

namespace launcher {

using platform::CaseVariants;
using platform::DecodeUtf8;
using platform::NextCodePoint;
using platform::UpperCase;

inline bool TextEqualsIgnoringCase(std::string_view a, std::string_view b) {
  return platform::EqualsIgnoringCase(a, b);
}

// The byte upper-cased when it is an ASCII letter; any other byte as it is.
inline char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

}  // namespace launcher
