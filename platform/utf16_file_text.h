// Ini and job files that an editor saved as "Unicode": UTF-16 with a
// byte-order mark, little or big endian. Windows reads such files as text,
// so the readers here take them too, as UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The file's text without its byte-order mark: UTF-16 with a mark is
// converted into `storage` and returned from there as UTF-8; a UTF-8 mark is
// dropped; any other content is returned as it is. A surrogate without its
// partner and a last lone byte each become U+FFFD, so nothing reads as a
// character it was not and the result is always valid UTF-8.
std::string_view WithoutByteOrderMark(std::string_view content, std::string& storage);

}  // namespace platform
