// For its lifetime the calling thread's C library converts between multibyte
// and wide text as UTF-8, whatever locale the program runs in. Libraries that
// convert names through the locale (libarchive) then keep names outside ASCII
// as UTF-8 bytes both ways; in the "C" locale they would be lost. Windows
// programs call the wide functions instead and need no locale for it.
#pragma once

namespace platform {

class Utf8LocaleScope {
 public:
  Utf8LocaleScope();
  ~Utf8LocaleScope();
  Utf8LocaleScope(const Utf8LocaleScope&) = delete;
  Utf8LocaleScope& operator=(const Utf8LocaleScope&) = delete;

 private:
  void* previous_ = nullptr;  // the thread's locale before
};

}  // namespace platform
