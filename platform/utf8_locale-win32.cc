#include "platform/utf8_locale.h"

namespace platform {

// Names cross into Windows through the wide functions, which no locale
// changes; the narrow ones keep the ANSI code page the system gives them.
Utf8LocaleScope::Utf8LocaleScope() = default;
Utf8LocaleScope::~Utf8LocaleScope() = default;

}  // namespace platform
