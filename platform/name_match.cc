#include "platform/name_match.h"

#include <cstdint>

namespace platform {

namespace {

// Next code point of UTF-8 text; an invalid byte stands for itself.
uint32_t Next(std::string_view s, size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  if (c < 0x80 || i + 1 >= s.size()) {
    ++i;
    return c;
  }
  unsigned char d = static_cast<unsigned char>(s[i + 1]);
  if ((c & 0xE0) == 0xC0 && (d & 0xC0) == 0x80) {
    i += 2;
    return ((c & 0x1Fu) << 6) | (d & 0x3Fu);
  }
  ++i;
  return 0x110000u + c;  // a stray byte never equals a real character
}

uint32_t Fold(uint32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  return c;
}

}  // namespace

bool NamesMatchIgnoringCase(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (Fold(Next(a, i)) != Fold(Next(b, j))) return false;
  }
  return i == a.size() && j == b.size();
}

}  // namespace platform
