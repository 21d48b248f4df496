// Text comparison the way the database engine does it: on characters of UTF-8
// text, ignoring the case of letters (ASCII, Latin-1, Latin Extended-A, Greek
// and Cyrillic).
#pragma once

#include <string>
#include <string_view>

namespace launcher {

// The code points of UTF-8 text. A byte that does not start a well-formed
// sequence stands for itself as U+DC00 + byte (a lone surrogate), so such
// text still compares exactly and never equals a real character.
std::u32string DecodeUtf8(std::string_view text);

// Beyond ASCII; the inline functions below take ASCII themselves.
char32_t NextCodePointBeyondAscii(std::string_view text, size_t& i);
char32_t ToLowerCaseBeyondAscii(char32_t c);

// The code point at text[i] (i < text.size()), advancing i past it.
inline char32_t NextCodePoint(std::string_view text, size_t& i) {
  const unsigned char lead = static_cast<unsigned char>(text[i]);
  if (lead < 0x80) {
    ++i;
    return lead;
  }
  return NextCodePointBeyondAscii(text, i);
}

// Maps every letter to a letter whose UTF-8 form is as long, so texts equal
// ignoring case are equally long.
inline char32_t ToLowerCase(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 32 : c;
  return ToLowerCaseBeyondAscii(c);
}

char32_t ToUpperCase(char32_t c);

bool TextEqualsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace launcher
