/*
 * Follows a sleeping child through ProcessIsRunning: running, then killed but not reaped, and last
 * tries ids that name no process.
 */
#include "platform/process_status.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/process.h"

namespace platform {
namespace {

TEST(ProcessStatus, RunningEndedAndNonsense) {
  EXPECT_TRUE(ProcessIsRunning(CurrentProcessId()));
  std::string error;
  std::optional<Process> child = StartProgram("/bin/sleep", {"30"}, "", &error);
  ASSERT_TRUE(child) << error;
  EXPECT_TRUE(ProcessIsRunning(child->pid()));
  std::optional<Process> killer = StartProgram("/bin/kill", {std::to_string(child->pid())}, "", &error);
  ASSERT_TRUE(killer) << error;
  // This waits for the kill program only; the child may end a little later, hence the polling.
  killer->Wait();
  // Ended but not waited for yet: no longer running.
  for (int i = 0; i < 200 && ProcessIsRunning(child->pid()); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(ProcessIsRunning(child->pid()));
  child->Wait();
  // To kill(), 0 and negative numbers mean process groups, so they must be refused before it is
  // called.
  EXPECT_FALSE(ProcessIsRunning(0));
  EXPECT_FALSE(ProcessIsRunning(-5));
  EXPECT_FALSE(ProcessIsRunning(int64_t{1} << 40));
}

}  // namespace
}  // namespace platform
