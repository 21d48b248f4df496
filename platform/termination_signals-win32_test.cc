#include "platform/termination_signals.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/windows_api.h"

namespace platform {
namespace {

TEST(HeldTerminationWin32, ABreakWhileHeldIsNotedAndNamed) {
  EXPECT_STREQ(TerminationSignalName(), "");
  {
    HeldTermination held;
    HeldTermination nested;
    // Run without a console (from a pipe), the test makes its own.
    const bool sent = GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, 0) ||
                      (AllocConsole() && GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, 0));
    // Wine's consoles started from a pipe take no events.
    if (!sent) GTEST_SKIP() << "no console to send the event through";
    // The handler runs on a thread of the system's: look, for at most 10 s.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!TerminationRequested() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  EXPECT_TRUE(TerminationRequested());
  EXPECT_STREQ(TerminationSignalName(), "CTRL_BREAK_EVENT");
}

}  // namespace
}  // namespace platform
