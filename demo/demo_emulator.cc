// The demo's stand-in emulator: reports the game it was handed (its first
// argument that is not an option), the game's size, every argument and the
// folder it runs in, then ends with status 0.
//   demo_emulator [--sleep-ms N] [--name=value ...] <game file>
// --sleep-ms keeps it running for N milliseconds first, to show a launcher
// waiting for it.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/console_text.h"
#include "platform/program.h"

namespace {

namespace fs = std::filesystem;

// A whole number of milliseconds, or -1.
long ParseMilliseconds(const std::string* text) {
  if (!text || text->empty()) return -1;
  long value = 0;
  for (char c : *text) {
    if (c < '0' || c > '9' || value > 86400000) return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

// Names are UTF-8 here, and Windows' own when they reach the system: the
// path is built from UTF-8, never through the ANSI code page.
fs::path PathOf(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }
std::string Utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

void Say(const std::string& line) { platform::WriteText(stdout, line + "\n"); }

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args = platform::ProgramArguments(argc, argv);
  long sleep_ms = 0;
  std::string game;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--sleep-ms") {
      sleep_ms = ParseMilliseconds(i + 1 < args.size() ? &args[i + 1] : nullptr);
      if (sleep_ms < 0) {
        platform::WriteText(stderr, "demo_emulator: --sleep-ms needs a number of milliseconds\n");
        return 2;
      }
      ++i;
    } else if (game.empty() && arg.rfind("--", 0) != 0) {
      game = arg;
    }
  }

  Say("[demo emulator] started");
  if (game.empty()) {
    Say("  game:           (none given)");
  } else {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(PathOf(game), ec);
    Say(std::string("  game:           ") + Utf8(PathOf(game).filename()));
    Say("  game file:      " + game);
    Say(ec ? std::string("  size:           cannot be read (") + ec.message() + ")"
           : std::string("  size:           ") + std::to_string(size) + " bytes");
  }
  std::error_code ec;
  Say(std::string("  working folder: ") + Utf8(fs::current_path(ec)));
  Say(std::string("  arguments:      ") + std::to_string(args.size()));
  for (size_t i = 0; i < args.size(); ++i) Say(std::string("    [") + std::to_string(i + 1) + "] " + args[i]);

  if (sleep_ms > 0) {
    Say(std::string("  playing for ") + std::to_string(sleep_ms) + " ms ...");
    std::this_thread::sleep_for(std::chrono::milliseconds(sleep_ms));
  }
  Say("[demo emulator] quit");
  return 0;
}
