// libarchive converts entry names through the current locale; in the "C"
// locale a name outside ASCII is lost. For its lifetime this makes the calling
// thread's locale UTF-8, so names travel as UTF-8 bytes both ways.
#pragma once

#include <locale.h>

namespace launcher {

class Utf8NamesScope {
 public:
  Utf8NamesScope();
  ~Utf8NamesScope();
  Utf8NamesScope(const Utf8NamesScope&) = delete;
  Utf8NamesScope& operator=(const Utf8NamesScope&) = delete;

 private:
  locale_t previous_ = nullptr;
};

}  // namespace launcher
