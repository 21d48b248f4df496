/*
 * Turns bytes read from files into UTF-8: text that passes IsValidUtf8 is kept, and anything else
 * is decoded whole in one process-wide code page. The page starts as the system's and
 * SetAnsiCodePage can change it, which affects later calls to TextFromFile but not text already
 * decoded.
 */
#include "platform/ansi_text.h"

#include "platform/code_pages.h"

namespace platform {

namespace {

// Set on first use: a static of another file may read text before main.
int& CodePage() {
  static int page = SystemAnsiCodePage();
  return page;
}

}  // namespace

bool SetAnsiCodePage(int code_page) {
  if (!CodePageHighHalf(code_page) && code_page != SystemAnsiCodePage()) return false;
  CodePage() = code_page;
  return true;
}

int AnsiCodePage() { return CodePage(); }

bool IsValidUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t length;
    char32_t min;
    if ((c & 0xE0) == 0xC0) {
      length = 2, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      length = 3, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      length = 4, min = 0x10000;
    } else {
      return false;
    }
    if (i + length > text.size()) return false;
    // Keeps the lead byte's payload bits: the mask is 0x1F for length 2, 0x0F for 3 and 0x07 for
    // 4. For C3 A9 that gives 3, then (3 << 6) | 0x29 = 0xE9.
    char32_t code = c & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
      const unsigned char d = static_cast<unsigned char>(text[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      code = (code << 6) | (d & 0x3F);
    }
    // Overlong forms, surrogates and values beyond Unicode are not UTF-8.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

// The result points into either bytes or storage, so both must outlive the view.
std::string_view TextFromFile(std::string_view bytes, std::string& storage) {
  if (IsValidUtf8(bytes)) return bytes;
  storage.clear();
  AppendDecoded(CodePage(), bytes, storage);
  return storage;
}

std::string TextFromFile(std::string_view bytes) {
  std::string storage;
  return std::string(TextFromFile(bytes, storage));
}

std::string_view WithoutUtf8Mark(std::string_view content) {
  constexpr std::string_view kMark = "\xEF\xBB\xBF";
  if (content.substr(0, kMark.size()) == kMark) content.remove_prefix(kMark.size());
  return content;
}

}  // namespace platform
