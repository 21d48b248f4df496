// For tests: a run log's bytes as UTF-8 text. Windows writes the log in the
// ANSI code page, or as UTF-8 after a byte-order mark; POSIX as UTF-8.
#pragma once

#include <string>

#include "platform/code_pages.h"

namespace platform {

inline std::string RunLogText(const std::string& bytes) {
#ifdef _WIN32
  if (bytes.starts_with("\xEF\xBB\xBF")) return bytes.substr(3);
  std::string text;
  AppendDecoded(SystemAnsiCodePage(), bytes, text);
  return text;
#else
  return bytes;
#endif
}

}  // namespace platform
