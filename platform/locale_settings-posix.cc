#include "platform/locale_settings.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// The locale the C library would take numbers from, as it picks it.
const char* NumericLocaleName() {
  for (const char* name : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) return value;
  }
  return "C";
}

// C and its UTF-8 forms write "." and need no locale files loaded.
bool IsPlainC(const char* name) {
  return std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0 || std::strncmp(name, "C.", 2) == 0;
}

}  // namespace

const std::string& DecimalSeparator() {
  static const std::string separator = [] {
    std::string sep = ".";
    if (IsPlainC(NumericLocaleName())) return sep;
    if (locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0))) {
      const char* radix = nl_langinfo_l(RADIXCHAR, loc);
      if (radix && *radix) sep = radix;
      freelocale(loc);
    }
    return sep;
  }();
  return separator;
}

}  // namespace platform
