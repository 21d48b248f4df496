// Jet text to UTF-8; see jet_text.h.
#include "launcher/components/jet/jet_text.h"

#include <cstdint>
#include <cstring>

#include "platform/utf8_code_points.h"

namespace launcher {

namespace {

using platform::PutUtf8;

bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Text is written straight into the string's own storage: room for the most
// the input can give is made first and what is left over cut off at the end,
// so that a long text costs no check or call a character. The loops keep the
// write position in a local: stores through it could otherwise change any
// variable they read it from.

// One UTF-16 unit: a high surrogate waits in `pending` for its partner; one
// left alone, or a low one without it, becomes U+FFFD.
char* PutUnit(char32_t c, char32_t& pending, char* w) {
  if (pending) {
    if (IsLowSurrogate(c)) {
      w = PutUtf8(0x10000 + ((pending - 0xD800) << 10) + (c - 0xDC00), w);
      pending = 0;
      return w;
    }
    w = PutUtf8(0xFFFD, w);
    pending = 0;
  }
  if (IsHighSurrogate(c)) {
    pending = c;
    return w;
  }
  return PutUtf8(IsLowSurrogate(c) ? char32_t{0xFFFD} : c, w);
}

// Cuts `out` at `w`, which points into it.
void EndAt(std::string& out, const char* w) { out.resize(static_cast<size_t>(w - out.data())); }

uint16_t ReadU16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// How many bytes from p[i] on are ASCII other than NUL, eight at a time
// where it can.
size_t AsciiRun(const unsigned char* p, size_t i, size_t n) {
  constexpr uint64_t kHigh = 0x8080808080808080ull;
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  size_t end = i;
  while (end + 8 <= n) {
    uint64_t w;
    std::memcpy(&w, p + end, 8);
    if ((w & kHigh) || ((w - kOnes) & ~w & kHigh)) break;
    end += 8;
  }
  while (end < n && p[end] != 0 && p[end] < 0x80) ++end;
  return end - i;
}

// UTF-16 units from p[i] on, up to `n` or, in compressed text, the zero
// byte that switches back; the index past them.
size_t Utf16Run(const unsigned char* p, size_t i, size_t n, bool stop_at_zero, char*& out, char32_t& pending) {
  char* w = out;
  char32_t waiting = pending;
  while (i + 1 < n && !(stop_at_zero && p[i] == 0)) {
    const char32_t c = ReadU16(p + i);
    i += 2;
    if (waiting || (c >= 0xD800 && c <= 0xDFFF)) {
      w = PutUnit(c, waiting, w);
    } else if (c < 0x80) {
      *w++ = static_cast<char>(c);
    } else if (c < 0x800) {
      w[0] = static_cast<char>(0xC0 | (c >> 6));
      w[1] = static_cast<char>(0x80 | (c & 0x3F));
      w += 2;
    } else {
      w[0] = static_cast<char>(0xE0 | (c >> 12));
      w[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      w[2] = static_cast<char>(0x80 | (c & 0x3F));
      w += 3;
    }
  }
  out = w;
  pending = waiting;
  return i;
}

}  // namespace

// One byte of input gives at most two of UTF-8: a compressed character takes
// one byte for at most two, a unit two for at most three, a pair four for
// four; a surrogate left waiting at the end takes two for three.
void AppendJet4Text(std::string_view bytes, std::string& out) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  const bool compressed_form = n >= 2 && p[0] == 0xFF && p[1] == 0xFE;
  // Most names are ASCII through and through: copied, with no room made.
  if (compressed_form && AsciiRun(p, 2, n) == n - 2) {
    out.append(bytes.substr(2));
    return;
  }
  const size_t base = out.size();
  out.resize(base + 2 * n);
  char* w = out.data() + base;
  char32_t pending = 0;
  if (!compressed_form) {
    Utf16Run(p, 0, n, false, w, pending);
  } else {
    bool compressed = true;
    size_t i = 2;
    while (i < n) {
      if (p[i] == 0) {
        compressed = !compressed;
        ++i;
      } else if (!compressed) {
        const size_t next = Utf16Run(p, i, n, true, w, pending);
        if (next == i) break;  // an odd last byte
        i = next;
      } else if (const size_t run = AsciiRun(p, i, n)) {
        if (pending) {
          w = PutUtf8(0xFFFD, w);
          pending = 0;
        }
        std::memcpy(w, p + i, run);
        w += run;
        i += run;
      } else {
        for (; i < n && p[i] >= 0x80; ++i) w = PutUnit(p[i], pending, w);
      }
    }
  }
  if (pending) w = PutUtf8(0xFFFD, w);
  EndAt(out, w);
}

// One byte of input gives at most three of UTF-8.
void AppendJet3Text(std::string_view bytes, const char16_t* code_page, std::string& out) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  const size_t base = out.size();
  out.resize(base + 3 * n);
  char* w = out.data() + base;
  size_t i = 0;
  while (i < n) {
    if (const size_t run = AsciiRun(p, i, n)) {
      std::memcpy(w, p + i, run);
      w += run;
      i += run;
      continue;
    }
    const unsigned char c = p[i++];
    w = PutUtf8(c < 0x80 ? c : code_page[c - 0x80], w);
  }
  EndAt(out, w);
}

}  // namespace launcher
