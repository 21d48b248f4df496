/*
 * Asks Windows for its code pages and lets it convert, from bytes to UTF-16 and then to UTF-8.
 */
#include "platform/code_pages.h"
#include "platform/wide_text.h"
#include "platform/windows_api.h"

namespace platform {

int SystemAnsiCodePage() { return static_cast<int>(GetACP()); }
int SystemOemCodePage() { return static_cast<int>(GetOEMCP()); }

void AppendDecoded(int code_page, std::string_view bytes, std::string& out) {
  // Pieces of a line at most: the length fits an int.
  const int size = static_cast<int>(bytes.size());
  const UINT page = static_cast<UINT>(code_page);
  // With no buffer this call only counts the wide characters needed; empty input gives 0, and
  // nothing is appended.
  const int n = MultiByteToWideChar(page, 0, bytes.data(), size, nullptr, 0);
  if (n <= 0) return;
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(page, 0, bytes.data(), size, wide.data(), n);
  out += Utf8(wide);
}

}  // namespace platform
