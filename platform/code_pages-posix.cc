/*
 * Decodes single-byte text through a table: bytes below 0x80 stand for themselves, and the rest
 * index the page's high half, so 0xE9 takes entry 0x69.
 */
#include "platform/code_pages.h"

#include "platform/utf8_code_points.h"

namespace platform {

int SystemAnsiCodePage() { return 1252; }
int SystemOemCodePage() { return 437; }

void AppendDecoded(int code_page, std::string_view bytes, std::string& out) {
  const char16_t* high = CodePageHighHalf(code_page);
  out.reserve(out.size() + bytes.size() + bytes.size() / 2);
  for (char ch : bytes) {
    const unsigned char c = static_cast<unsigned char>(ch);
    AppendUtf8(c < 0x80 ? c : high[c - 0x80], out);
  }
}

}  // namespace platform
