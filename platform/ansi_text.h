// Text from files that Windows programs wrote: ini files, job files and the
// database folder's files are in the system's ANSI code page there, while
// everything here (names on disk, message boxes) is UTF-8. Text that is
// already valid UTF-8 stays as it is; any other is read in the ANSI code page
// (on Windows the system's; elsewhere Windows-1252 unless Drives.ini names
// another).
#pragma once

#include <string>
#include <string_view>

namespace platform {

// False, and the page unchanged, for a page that is neither a known
// single-byte ANSI code page nor the system's own.
bool SetAnsiCodePage(int code_page);
int AnsiCodePage();

bool IsValidUtf8(std::string_view text);

// One line (or any piece that ends between characters) of such a file, as
// UTF-8.
std::string TextFromFile(std::string_view bytes);
// The same without a copy where none is needed: `bytes` itself when it is
// valid UTF-8, else the text decoded into `storage`.
std::string_view TextFromFile(std::string_view bytes, std::string& storage);

// The content without the UTF-8 mark some editors put before the first line.
std::string_view WithoutUtf8Mark(std::string_view content);

}  // namespace platform
