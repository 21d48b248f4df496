/*
 * Runs real programs through StartProgram and checks their exit codes, environment, open files and
 * reaping. Where a child has to outlast a step, one that stops itself is used and ended with
 * SIGKILL once the step is checked. Whether a child was reaped is looked up without taking its
 * status, so the look does not disturb a later Wait.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/process.h"
#include "platform/test_environment.h"

namespace platform {
namespace {

// A child that stays until killed, needing nothing but the shell.
std::optional<Process> StartStoppedChild() {
  std::string error;
  // "$$" is the shell's own id, so it stops itself. A stopped child has not ended, so waits for
  // ended children pass over it, yet SIGKILL still ends it.
  std::optional<Process> p = StartProgram("/bin/sh", {"-c", "kill -STOP $$"}, "", &error);
  EXPECT_TRUE(p) << error;
  return p;
}

// Still ours to reap: running, or ended and not reaped. Takes nothing away.
bool IsUnreapedChild(pid_t pid) {
  siginfo_t info{};
  // With WNOHANG this gives 0 for a child that still runs too; it fails once the child was reaped.
  return waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0;
}

TEST(StartProgram, RunsWithoutAShellAndReportsFailures) {
  std::string error;
  std::optional<Process> p = StartProgram("/bin/sh", {"-c", "exit 7"}, "", &error);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->Wait(), 7);

  EXPECT_FALSE(StartProgram("/nonexistent/program", {}, "", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(StartProgram("/", {}, "", &error));
  EXPECT_FALSE(StartProgram("/etc/hostname", {}, "", &error));
}

TEST(StartProgram, SetsVariablesOnTopOfOurEnvironment) {
  ScopedEnv kept("QUORVEL_TEST_KEPT", "ours");
  ScopedEnv replaced("QUORVEL_TEST_A", "ours");
  std::string error;
  // The later QUORVEL_TEST_A=2 wins over 1 and over our "ours"; QUORVEL_TEST_B keeps its second
  // "=". "${NAME-unset}" gives "unset" only for a missing variable, so the empty one must really
  // be set.
  std::optional<Process> p = StartProgram(
      "/bin/sh",
      {"-c",
       "test \"$QUORVEL_TEST_KEPT\" = ours && test \"$QUORVEL_TEST_A\" = 2 && test \"$QUORVEL_TEST_B\" = 'x=y z' &&"
       " test \"${QUORVEL_TEST_EMPTY-unset}\" = ''"},
      "", &error,
      {"QUORVEL_TEST_A=1", "QUORVEL_TEST_B=x=y z", "QUORVEL_TEST_A=2", "QUORVEL_TEST_EMPTY=", "=skipped", "NoValue"});
  ASSERT_TRUE(p) << error;
  EXPECT_EQ(p->Wait(), 0);
}

TEST(StartProgram, ChildDoesNotInheritOurOpenFiles) {
  int fd = open("/proc/self/exe", O_RDONLY);  // no close-on-exec, like a library's handle
  ASSERT_GE(fd, 3);
  std::string error;
  // The path is looked up in the child's own descriptors, so exit code 1 says that number is not
  // open there.
  std::optional<Process> p = StartProgram("/usr/bin/test", {"-e", "/proc/self/fd/" + std::to_string(fd)}, "", &error);
  ASSERT_TRUE(p) << error;
  EXPECT_EQ(p->Wait(), 1);
  close(fd);
}

TEST(ReapEndedChildren, ReapsTheEndedOnesWithoutWaitingForTheOthers) {
  std::string error;
  std::optional<Process> ended = StartProgram("/bin/sh", {"-c", "exit 0"}, "", &error);
  ASSERT_TRUE(ended) << error;
  std::optional<Process> running = StartStoppedChild();
  ASSERT_TRUE(running);
  siginfo_t info{};
  // Blocks until the child has ended, else ReapEndedChildren could come too early to find it.
  ASSERT_EQ(waitid(P_PID, ended->pid(), &info, WEXITED | WNOWAIT), 0);  // has ended, not reaped

  ReapEndedChildren();
  EXPECT_FALSE(IsUnreapedChild(ended->pid()));
  EXPECT_TRUE(IsUnreapedChild(running->pid()));
  kill(running->pid(), SIGKILL);
  EXPECT_EQ(running->Wait(), 128 + SIGKILL);
}

TEST(ProcessWait, ReapingOthersReapsChildrenEndingMeanwhile) {
  std::optional<Process> other = StartStoppedChild();
  std::optional<Process> waited = StartStoppedChild();
  ASSERT_TRUE(other && waited);
  int exit_code = 0;
  std::thread waiter([&] { exit_code = waited->WaitReapingOthers(); });

  kill(other->pid(), SIGKILL);
  // Being reaped is no event one can wait on: look, for at most 10 s.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (IsUnreapedChild(other->pid()) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_FALSE(IsUnreapedChild(other->pid())) << "not reaped while another was waited for";

  // Only now may the waiter return: had `waited` ended earlier, nothing would be left to reap
  // `other`.
  kill(waited->pid(), SIGKILL);
  waiter.join();
  EXPECT_EQ(exit_code, 128 + SIGKILL);
  if (IsUnreapedChild(other->pid())) other->Wait();
}

}  // namespace
}  // namespace platform
