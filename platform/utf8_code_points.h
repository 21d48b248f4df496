// The characters of UTF-8 text, one code point at a time. A byte that does
// not start a well-formed sequence stands for itself as U+DC00 + byte (a lone
// surrogate), so such text still compares exactly and never equals a real
// character.
#pragma once

#include <string>
#include <string_view>

namespace platform {

std::u32string DecodeUtf8(std::string_view text);

// `c` (at most U+10FFFF) written as UTF-8 at `w`, which has room for four
// bytes; past what was written. Inline: bulk decoders write through it a
// character at a time.
inline char* PutUtf8(char32_t c, char* w) {
  if (c < 0x80) {
    *w++ = static_cast<char>(c);
  } else if (c < 0x800) {
    *w++ = static_cast<char>(0xC0 | (c >> 6));
    *w++ = static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *w++ = static_cast<char>(0xE0 | (c >> 12));
    *w++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *w++ = static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *w++ = static_cast<char>(0xF0 | (c >> 18));
    *w++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *w++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *w++ = static_cast<char>(0x80 | (c & 0x3F));
  }
  return w;
}

// `c` (at most U+10FFFF) appended as UTF-8.
void AppendUtf8(char32_t c, std::string& out);

// Beyond ASCII; NextCodePoint takes ASCII itself.
char32_t NextCodePointBeyondAscii(std::string_view text, size_t& i);

// The code point at text[i] (i < text.size()), advancing i past it.
inline char32_t NextCodePoint(std::string_view text, size_t& i) {
  const unsigned char lead = static_cast<unsigned char>(text[i]);
  if (lead < 0x80) {
    ++i;
    return lead;
  }
  return NextCodePointBeyondAscii(text, i);
}

}  // namespace platform
