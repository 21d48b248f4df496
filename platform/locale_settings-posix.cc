#include "platform/locale_settings.h"

#include <langinfo.h>
#include <locale.h>

namespace platform {

const std::string& DecimalSeparator() {
  static const std::string separator = [] {
    std::string sep = ".";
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
