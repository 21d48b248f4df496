/*
 * Holds what both platforms share: rebuilding argument text and ending the process through an
 * optional hook.
 */
#include "platform/program.h"

#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {
std::function<void(int)> g_end_hook;
}

std::string ArgumentText(const std::vector<std::string>& args) {
  std::string text;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (i) text += ' ';
    bool blank = a.find_first_of(" \t") != std::string::npos;
    // An argument that already holds a quote stays as it is, blank or not.
    if (!blank || a.find('"') != std::string::npos) {
      text += a;
      continue;
    }
    // Only the first "=" splits: fn=a=b c becomes fn="a=b c".
    size_t eq = a.find('=');
    if (eq == std::string::npos) {
      text += '"' + a + '"';
    } else {
      text += a.substr(0, eq + 1) + '"' + a.substr(eq + 1) + '"';
    }
  }
  return text;
}

void EndProcess(int exit_code) {
  // A hook that throws leaves here, before the exit.
  if (g_end_hook) g_end_hook(exit_code);
  std::fflush(nullptr);
  std::exit(exit_code);
}

void SetEndProcessHook(std::function<void(int)> hook) { g_end_hook = std::move(hook); }

}  // namespace platform
