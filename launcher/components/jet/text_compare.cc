/*
 * Decodes UTF-8 one code point at a time and maps letter case through fixed ranges of Latin, Greek
 * and Cyrillic, with no use of the locale. A byte that belongs to no valid sequence becomes a
 * value in the surrogate range, which valid input cannot produce, so malformed text still decodes
 * and stays distinct. The comparison walks both texts with separate indexes and folds each pair of
 * code points to lower case.
 */
#include "launcher/components/jet/text_compare.h"

#include <cstdint>

namespace launcher {

namespace {

constexpr char32_t kStrayByteBase = 0xDC00;

char32_t Stray(unsigned char byte) { return kStrayByteBase + byte; }

// The bounds test comes first, so a sequence cut off by the end of the text counts as malformed
// and nothing past it is read.
bool IsContinuation(std::string_view s, size_t i) {
  return i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80;
}

}  // namespace

// Needs i inside the text and on a non-ASCII byte. Moves i past what it consumed: C3 9C gives (3
// << 6) | 0x1C = 0xDC and advances by two.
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
      // Skips the lead byte alone, so a valid character right after it is not swallowed: E2 41
      // gives a stray, then 'A'.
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

namespace {

bool InRange(char32_t c, char32_t first, char32_t last) { return c >= first && c <= last; }

// Latin Extended-A pairs an upper-case letter with the next code point; in
// these runs the upper-case one is at the even position.
bool EvenUpperRun(char32_t c) {
  // The gaps matter: 0x130, 0x131 and 0x138 have no neighbour as partner, and 0x178 pairs with
  // 0xFF.
  return InRange(c, 0x100, 0x12F) || InRange(c, 0x132, 0x137) || InRange(c, 0x14A, 0x177);
}
bool OddUpperRun(char32_t c) { return InRange(c, 0x139, 0x148) || InRange(c, 0x179, 0x17E); }

}  // namespace

std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  // Each code point uses up at least one byte, so the byte count is an upper bound.
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) out.push_back(NextCodePoint(text, i));
  return out;
}

char32_t ToLowerCaseBeyondAscii(char32_t c) {
  // 0xD7 is the multiplication sign; adding 32 would turn it into the division sign, 0xF7.
  if (InRange(c, 0xC0, 0xDE) && c != 0xD7) return c + 32;
  if (c == 0x178) return 0xFF;
  if (EvenUpperRun(c)) return c % 2 == 0 ? c + 1 : c;
  if (OddUpperRun(c)) return c % 2 == 1 ? c + 1 : c;
  if (InRange(c, 0x391, 0x3A9) && c != 0x3A2) return c + 32;
  if (c == 0x386) return 0x3AC;
  if (InRange(c, 0x388, 0x38A)) return c + 37;
  if (c == 0x38C) return 0x3CC;
  if (InRange(c, 0x38E, 0x38F)) return c + 63;
  if (InRange(c, 0x410, 0x42F)) return c + 32;
  if (InRange(c, 0x400, 0x40F)) return c + 80;
  return c;
}

char32_t ToUpperCase(char32_t c) {
  if (c < 0x80) return InRange(c, 'a', 'z') ? c - 32 : c;
  if (InRange(c, 0xE0, 0xFE) && c != 0xF7) return c - 32;
  if (c == 0xFF) return 0x178;
  if (EvenUpperRun(c)) return c % 2 == 1 ? c - 1 : c;
  if (OddUpperRun(c)) return c % 2 == 0 ? c - 1 : c;
  if (InRange(c, 0x3B1, 0x3C9) && c != 0x3C2) return c - 32;
  // Final sigma shares its capital with 0x3C3, so upper-casing it cannot be undone.
  if (c == 0x3C2) return 0x3A3;
  if (c == 0x3AC) return 0x386;
  if (InRange(c, 0x3AD, 0x3AF)) return c - 37;
  if (c == 0x3CC) return 0x38C;
  if (InRange(c, 0x3CD, 0x3CE)) return c - 63;
  if (InRange(c, 0x430, 0x44F)) return c - 32;
  if (InRange(c, 0x450, 0x45F)) return c - 80;
  return c;
}

bool TextEqualsIgnoringCase(std::string_view a, std::string_view b) {
  // Case pairs are equally long in UTF-8 and a stray byte only equals itself.
  if (a.size() != b.size()) return false;
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (ToLowerCase(NextCodePoint(a, i)) != ToLowerCase(NextCodePoint(b, j))) return false;
  }
  return i == a.size() && j == b.size();
}

}  // namespace launcher
