// UTF-8 inside the programs, UTF-16 at the edge of the Windows API.
#pragma once

#include <string>

namespace platform {

// Invalid UTF-8 bytes become U+FFFD.
std::wstring Wide(const std::string& utf8);
// Unpaired surrogates become U+FFFD.
std::string Utf8(const std::wstring& wide);
std::string Utf8(const wchar_t* wide, size_t length);

}  // namespace platform
