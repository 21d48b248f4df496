/*
 * Decides which names can be stored in an archive and how names are shown. Storage checks lean on
 * SafeEntryPath for the path's form; the UTF-8 test and the printable form share IsStrayByte, so
 * they agree on which bytes are malformed.
 */
#include "launcher/components/archives/archive_name_storage.h"

#include <optional>

#include "launcher/components/archives/archive_entry_path.h"
#include "platform/utf8_code_points.h"

namespace launcher {

namespace {

// A zip header keeps the name's length in 16 bits, so the limit counts bytes, not characters.
constexpr size_t kZipMaxName = 0xFFFF;

// NextCodePoint's stand-ins for bytes that start no well-formed sequence.
bool IsStrayByte(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

bool IsUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    if (IsStrayByte(platform::NextCodePoint(text, i))) return false;
  }
  return true;
}

}  // namespace

bool CanStoreAddedName(ArchiveFormat format, bool legacy, const std::string& relative_path) {
  if (!legacy && !CanWriteFormat(format)) return false;
  std::string why;
  const std::optional<std::string> path = SafeEntryPath(relative_path, &why);
  // Only a name that SafeEntryPath returns unchanged passes: "a\b.sav" would come back as
  // "a/b.sav", so it is refused.
  if (!path || path->empty() || *path != relative_path) return false;
  if (legacy || format == ArchiveFormat::kZip) return relative_path.size() <= kZipMaxName;
  return IsUtf8(relative_path);
}

bool ZipNameIsUtf8(std::string_view name) {
  bool beyond_ascii = false;
  // Pure ASCII reads the same with or without the flag, so it needs none.
  for (char c : name) beyond_ascii = beyond_ascii || static_cast<unsigned char>(c) >= 0x80;
  return beyond_ascii && IsUtf8(name);
}

std::string PrintableName(std::string_view name) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < name.size();) {
    const size_t start = i;
    const char32_t c = platform::NextCodePoint(name, i);
    if (c >= 0x20 && c != 0x7F && !IsStrayByte(c)) {
      out.append(name, start, i - start);
      continue;
    }
    // A stray byte stands for itself alone: the next one starts afresh.
    i = start + 1;
    // Unsigned, as a negative char would index before kHex. 0xFC gives 'F' from the high four bits
    // and 'C' from the low.
    const unsigned char byte = static_cast<unsigned char>(name[start]);
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
  }
  return out;
}

std::string QuotedName(std::string_view name) {
  // Appended, not added up: GCC 12 warns wrongly about "\"" + std::string.
  std::string text(1, '"');
  text += PrintableName(name);
  text += '"';
  return text;
}

}  // namespace launcher
