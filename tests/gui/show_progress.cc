// show_progress: make-believe long work watched through the system dialog's
// progress box, for the gui tests: <megabytes> done one at a time from
// <first>, each taking <milliseconds>. Prints "finished" or "cancelled at
// <megabyte>".
//   show_progress <title> <action> <first> <megabytes> <milliseconds per megabyte>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/dialog.h"

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: show_progress <title> <action> <first> <megabytes> <milliseconds per megabyte>\n");
    return 2;
  }
  const long first = std::atol(argv[3]);
  const long megabytes = std::atol(argv[4]);
  const auto pause = std::chrono::milliseconds(std::atol(argv[5]));
  constexpr uint64_t kMegabyte = 1024 * 1024;
  platform::WorkProgress progress;
  progress.Expect(static_cast<uint64_t>(megabytes) * kMegabyte);
  long reached = first;
  progress.Add(static_cast<uint64_t>(first) * kMegabyte);
  platform::RunWithProgress(&platform::SystemDialog(), {argv[1], argv[2]}, progress, [&] {
    for (; reached < megabytes && !progress.cancelled(); ++reached) {
      std::this_thread::sleep_for(pause);
      progress.Add(kMegabyte);
    }
  });
  if (progress.cancelled()) {
    std::printf("cancelled at %ld\n", reached);
  } else {
    std::printf("finished\n");
  }
  return 0;
}
