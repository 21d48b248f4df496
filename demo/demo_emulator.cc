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

namespace {

// A whole number of milliseconds, or -1.
long ParseMilliseconds(const char* text) {
  if (!text) return -1;
  long value = 0;
  for (const char* c = text; *c; ++c) {
    if (*c < '0' || *c > '9' || value > 86400000) return -1;
    value = value * 10 + (*c - '0');
  }
  return *text ? value : -1;
}

}  // namespace

int main(int argc, char** argv) {
  long sleep_ms = 0;
  std::string game;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--sleep-ms") {
      sleep_ms = ParseMilliseconds(i + 1 < argc ? argv[i + 1] : nullptr);
      if (sleep_ms < 0) {
        std::fprintf(stderr, "demo_emulator: --sleep-ms needs a number of milliseconds\n");
        return 2;
      }
      ++i;
    } else if (game.empty() && arg.rfind("--", 0) != 0) {
      game = arg;
    }
  }

  std::printf("[demo emulator] started\n");
  if (game.empty()) {
    std::printf("  game:           (none given)\n");
  } else {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(game, ec);
    std::printf("  game:           %s\n", std::filesystem::path(game).filename().string().c_str());
    std::printf("  game file:      %s\n", game.c_str());
    if (ec) {
      std::printf("  size:           cannot be read (%s)\n", ec.message().c_str());
    } else {
      std::printf("  size:           %ju bytes\n", size);
    }
  }
  std::error_code ec;
  std::printf("  working folder: %s\n", std::filesystem::current_path(ec).string().c_str());
  std::printf("  arguments:      %d\n", argc - 1);
  for (int i = 1; i < argc; ++i) std::printf("    [%d] %s\n", i, argv[i]);
  std::fflush(stdout);

  if (sleep_ms > 0) {
    std::printf("  playing for %ld ms ...\n", sleep_ms);
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::milliseconds(sleep_ms));
  }
  std::printf("[demo emulator] quit\n");
  return 0;
}
