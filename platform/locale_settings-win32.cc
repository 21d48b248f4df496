/*
 * Asks Windows for the user's decimal separator on first use and keeps it as UTF-8 from then on.
 */
#include "platform/locale_settings.h"

#include "platform/wide_text.h"
#include "platform/windows_api.h"

namespace platform {

const std::string& DecimalSeparator() {
  static const std::string separator = [] {
    wchar_t text[8] = {};
    const int n = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, text, 8);
    // The count includes the closing null, so "," gives 2 and one character is converted; 0 means
    // failure.
    return n > 1 ? Utf8(text, static_cast<size_t>(n - 1)) : std::string(".");
  }();
  return separator;
}

}  // namespace platform
