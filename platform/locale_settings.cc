/*
 * Rebuilds a number's text byte by byte, since the separator replacing "." may be longer than one
 * byte.
 */
#include "platform/locale_settings.h"

namespace platform {

std::string WithDecimalSeparator(const std::string& number) {
  std::string out;
  for (char c : number) {
    if (c == '.') {
      out += DecimalSeparator();
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace platform
