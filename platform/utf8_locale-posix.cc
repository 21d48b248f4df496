#include "platform/utf8_locale.h"

#include <locale.h>

namespace platform {

namespace {

locale_t Utf8Locale() {
  // Made once and kept: every run needs it, and freeing it would race with users.
  static const locale_t utf8 = [] {
    locale_t made = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return made ? made : newlocale(LC_CTYPE_MASK, "C.utf8", static_cast<locale_t>(0));
  }();
  return utf8;
}

}  // namespace

Utf8LocaleScope::Utf8LocaleScope() {
  if (locale_t utf8 = Utf8Locale()) previous_ = uselocale(utf8);
}

Utf8LocaleScope::~Utf8LocaleScope() {
  if (previous_) uselocale(static_cast<locale_t>(previous_));
}

}  // namespace platform
