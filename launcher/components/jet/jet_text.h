// Text values of Jet files, decoded to UTF-8. Jet 4 keeps text as UTF-16LE,
// or "compressed" after an FF FE mark: one byte per character (U+0001..U+00FF),
// a zero byte switching between one and two bytes per character. Jet 3 keeps
// one byte per character in the file's code page.
#pragma once

#include <string>
#include <string_view>

namespace launcher {

// Appends the text to `out`. Surrogate pairs become one character, a lone
// surrogate U+FFFD; an odd last byte of UTF-16 is dropped.
void AppendJet4Text(std::string_view bytes, std::string& out);

// Appends Jet 3 text in a single-byte code page, given as what its bytes
// 0x80 to 0xFF stand for (platform::CodePageHighHalf).
void AppendJet3Text(std::string_view bytes, const char16_t* code_page, std::string& out);

inline std::string DecodeJet4Text(std::string_view bytes) {
  std::string out;
  AppendJet4Text(bytes, out);
  return out;
}

}  // namespace launcher
