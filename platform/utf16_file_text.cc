/*
 * Picks the reading of a file's bytes from its first two: a UTF-16 mark leads to a conversion into
 * the caller's storage, anything else to a view of the content itself. The result therefore lives
 * only as long as whichever of the two it points into.
 */
#include "platform/utf16_file_text.h"

#include "platform/ansi_text.h"
#include "platform/utf8_code_points.h"

namespace platform {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHigh(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLow(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

void AppendFromUtf16(std::string_view bytes, bool big_endian, std::string& out) {
  auto unit = [&](size_t i) -> char32_t {
    const auto first = static_cast<unsigned char>(bytes[i]), second = static_cast<unsigned char>(bytes[i + 1]);
    return big_endian ? (char32_t{first} << 8 | second) : (char32_t{second} << 8 | first);
  };
  const size_t units = bytes.size() / 2;
  // Three bytes per unit is the most needed: a surrogate pair takes four bytes for two units.
  out.reserve(out.size() + units * 3);
  for (size_t k = 0; k < units; ++k) {
    const char32_t c = unit(2 * k);
    if (IsHigh(c) && k + 1 < units && IsLow(unit(2 * k + 2))) {
      // For example D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
      AppendUtf8(0x10000 + ((c - 0xD800) << 10) + (unit(2 * k + 2) - 0xDC00), out);
      ++k;
    } else {
      AppendUtf8(IsHigh(c) || IsLow(c) ? kReplacement : c, out);
    }
  }
  if (bytes.size() % 2) AppendUtf8(kReplacement, out);
}

}  // namespace

std::string_view WithoutByteOrderMark(std::string_view content, std::string& storage) {
  const bool little = content.starts_with("\xFF\xFE"), big = content.starts_with("\xFE\xFF");
  if (!little && !big) return WithoutUtf8Mark(content);
  storage.clear();
  AppendFromUtf16(content.substr(2), big, storage);
  return storage;
}

}  // namespace platform
