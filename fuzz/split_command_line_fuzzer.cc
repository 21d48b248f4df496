// Fuzzes the Windows command-line split. Blanks only ever separate, so
// arguments after the program's name never hold one unless quotes made it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> args = platform::SplitCommandLine(line);
  if (line.find('"') != std::string::npos) return 0;
  // Without quotes: the blank-separated words, with the backslashes kept.
  std::vector<std::string> words;
  std::string word;
  for (char c : line + " ") {
    if (c == ' ' || c == '\t') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (args != words) std::abort();
  return 0;
}
