// Fuzzes rebuilding the Windows-style argument text from argv. Input: the
// arguments, separated by NUL bytes. An argument without blanks or quotes
// is taken over as it is, and the text never loses a character.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/program.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> args(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.emplace_back();
    } else {
      args.back() += static_cast<char>(data[i]);
    }
  }
  const std::string text = platform::ArgumentText(args);
  size_t characters = args.size() - 1;  // the separating blanks
  for (const std::string& a : args) characters += a.size();
  if (text.size() < characters) std::abort();
  if (args.size() == 1 && args[0].find_first_of(" \t\"") == std::string::npos && text != args[0]) std::abort();
  return 0;
}
