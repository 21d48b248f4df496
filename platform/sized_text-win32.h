// Text a Windows call writes into a buffer of the caller's size, such as a
// path that may be longer than the old 260 characters: the buffer grows
// until the text fits.
#pragma once

#include <optional>
#include <string>

#include "platform/windows_api.h"

namespace platform {

// `call(buffer, size)` returns the text's length when it fits, a size to
// grow to when not (counting the terminating null or not: systems differ),
// and 0 on failure.
template <typename Call>
std::optional<std::wstring> SizedText(Call call) {
  std::wstring text(MAX_PATH, L'\0');
  // A few rounds: the text may change (grow) between them.
  for (int round = 0; round < 4; ++round) {
    const DWORD n = call(text.data(), static_cast<DWORD>(text.size()));
    if (n == 0) return std::nullopt;
    if (n < text.size()) {
      text.resize(n);
      return text;
    }
    text.resize(static_cast<size_t>(n) + 1);
  }
  return std::nullopt;
}

}  // namespace platform
