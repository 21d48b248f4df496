// The single-byte Windows ANSI code pages this layer can read.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The code points of the bytes 0x80 to 0xFF in `code_page`; nullptr for a
// page that is not one of them.
const char16_t* CodePageHighHalf(int code_page);

// The ANSI code page of the system: Windows' own; 1252 elsewhere.
int SystemAnsiCodePage();
// The OEM code page, the one DOS and console programs use: Windows' own;
// 437 (DOS in the United States) elsewhere.
int SystemOemCodePage();

// `bytes` read in `code_page` (one the layer accepts), appended to `out` as
// UTF-8: through the table above, or on Windows as the system converts it.
void AppendDecoded(int code_page, std::string_view bytes, std::string& out);

}  // namespace platform
