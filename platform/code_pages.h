// The single-byte Windows ANSI code pages this layer can read.
#pragma once

namespace platform {

// The code points of the bytes 0x80 to 0xFF in `code_page`; nullptr for a
// page that is not one of them.
const char16_t* CodePageHighHalf(int code_page);

}  // namespace platform
