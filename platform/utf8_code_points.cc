/*
 * Decodes UTF-8 strictly: the lead byte sets the length and the smallest value allowed,
 * continuation bytes add six bits each, and a sequence that fails a check gives up its first byte
 * only. Decoding then resumes at the very next byte, so no input is lost.
 */
#include "platform/utf8_code_points.h"

namespace platform {

namespace {

// Bytes that get here are 0x80 or more, so strays fall in U+DC80 to U+DCFF.
constexpr char32_t kStrayByteBase = 0xDC00;

char32_t Stray(unsigned char byte) { return kStrayByteBase + byte; }

bool IsContinuation(std::string_view s, size_t i) {
  return i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80;
}

}  // namespace

void AppendUtf8(char32_t c, std::string& out) {
  char bytes[4];
  out.append(bytes, PutUtf8(c, bytes));
}

char32_t NextCodePointBeyondAscii(std::string_view s, size_t& i) {
  const unsigned char lead = static_cast<unsigned char>(s[i]);
  size_t length = 0;
  char32_t c = 0;
  char32_t minimum = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, c = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, c = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, c = lead & 0x07, minimum = 0x10000;
  } else {
    ++i;
    return Stray(lead);
  }
  for (size_t k = 1; k < length; ++k) {
    if (!IsContinuation(s, i + k)) {
      // Only the lead is used up: E6 97 "x" becomes DCE6, DC97 and then a plain "x".
      ++i;
      return Stray(lead);
    }
    c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  }
  // Overlong forms, surrogates and values past Unicode are not characters.
  if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++i;
    return Stray(lead);
  }
  i += length;
  return c;
}

std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  // Enough for any text, as each code point uses up at least one byte.
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) out.push_back(NextCodePoint(text, i));
  return out;
}

}  // namespace platform
