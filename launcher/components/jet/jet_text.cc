// Jet text to UTF-8; see jet_text.h.
#include "launcher/components/jet/jet_text.h"

#include <cstdint>
#include <cstring>

namespace launcher {

namespace {

bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// UTF-16 units in, UTF-8 out through a small buffer; a high surrogate waits
// for its partner.
class Utf8Writer {
 public:
  explicit Utf8Writer(std::string& out) : out_(out) {}
  ~Utf8Writer() {
    if (pending_) Put(0xFFFD);
    Flush();
  }
  Utf8Writer(const Utf8Writer&) = delete;
  Utf8Writer& operator=(const Utf8Writer&) = delete;

  // A run of ASCII bytes, copied as they are.
  void Ascii(const unsigned char* from, size_t n) {
    if (pending_) Lone();
    Flush();
    out_.append(reinterpret_cast<const char*>(from), n);
  }

  void Unit(char32_t c) {
    if (pending_) {
      if (IsLowSurrogate(c)) {
        Put(0x10000 + ((pending_ - 0xD800) << 10) + (c - 0xDC00));
        pending_ = 0;
        return;
      }
      Lone();
    }
    if (IsHighSurrogate(c)) {
      pending_ = c;
    } else {
      Put(IsLowSurrogate(c) ? char32_t{0xFFFD} : c);
    }
  }

 private:
  void Lone() {
    Put(0xFFFD);
    pending_ = 0;
  }

  void Put(char32_t c) {
    if (used_ + 4 > sizeof buffer_) Flush();
    char* out = buffer_ + used_;
    if (c < 0x80) {
      *out++ = static_cast<char>(c);
    } else if (c < 0x800) {
      *out++ = static_cast<char>(0xC0 | (c >> 6));
      *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      *out++ = static_cast<char>(0xE0 | (c >> 12));
      *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      *out++ = static_cast<char>(0xF0 | (c >> 18));
      *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    used_ = static_cast<size_t>(out - buffer_);
  }

  void Flush() {
    out_.append(buffer_, used_);
    used_ = 0;
  }

  std::string& out_;
  char buffer_[256];
  size_t used_ = 0;
  char32_t pending_ = 0;
};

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

}  // namespace

void AppendJet4Text(std::string_view bytes, std::string& out) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  Utf8Writer writer(out);
  if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE) {
    bool compressed = true;
    size_t i = 2;
    while (i < n) {
      if (p[i] == 0) {
        compressed = !compressed;
        ++i;
      } else if (compressed) {
        if (const size_t run = AsciiRun(p, i, n)) {
          writer.Ascii(p + i, run);
          i += run;
        } else {
          writer.Unit(p[i++]);
        }
      } else if (i + 1 < n) {
        writer.Unit(ReadU16(p + i));
        i += 2;
      } else {
        break;
      }
    }
  } else {
    for (size_t i = 0; i + 1 < n; i += 2) writer.Unit(ReadU16(p + i));
  }
}

void AppendJet3Text(std::string_view bytes, const char16_t* code_page, std::string& out) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  Utf8Writer writer(out);
  size_t i = 0;
  while (i < n) {
    if (const size_t run = AsciiRun(p, i, n)) {
      writer.Ascii(p + i, run);
      i += run;
      continue;
    }
    const unsigned char c = p[i++];
    writer.Unit(c < 0x80 ? c : code_page[c - 0x80]);
  }
}

}  // namespace launcher
