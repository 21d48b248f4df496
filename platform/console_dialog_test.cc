#include "platform/console_dialog.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "platform/termination_signals.h"

namespace platform {
namespace {

struct Answered {
  DialogAnswer answer;
  std::string shown;
};

Answered Ask(DialogButtons buttons, DialogAnswer default_answer, const std::string& input) {
  FILE* in = tmpfile();
  fwrite(input.data(), 1, input.size(), in);
  rewind(in);
  FILE* out = tmpfile();
  MessageBox box{"The file was not found!", "Vantorra Launcher", DialogIcon::kWarning, buttons, default_answer};
  DialogAnswer answer = ConsoleDialog(in, out).Show(box);
  fclose(in);
  Answered result{answer, ""};
  rewind(out);
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, out)) > 0;) result.shown.append(buffer, n);
  fclose(out);
  return result;
}

TEST(ConsoleDialogTest, AsksAgainUntilAButtonIsNamed) {
  constexpr auto kAri = DialogButtons::kAbortRetryIgnore;
  constexpr auto kYesNo = DialogButtons::kYesNo;
  struct Case {
    DialogButtons buttons;
    DialogAnswer default_answer;
    std::string input;
    DialogAnswer want;
    int asked_again;
  } cases[] = {
      {kAri, DialogAnswer::kAbort, "retry\n", DialogAnswer::kRetry, 0},
      {kAri, DialogAnswer::kAbort, "  I \r\n", DialogAnswer::kIgnore, 0},
      {kAri, DialogAnswer::kAbort, "Retyr\nretry\n", DialogAnswer::kRetry, 1},  // a typo is no Abort
      {kAri, DialogAnswer::kAbort, "x\nyes\nignore\n", DialogAnswer::kIgnore, 2},
      {kAri, DialogAnswer::kAbort, "Retyr\n", DialogAnswer::kAbort, 1},        // then end of input
      {kAri, DialogAnswer::kAbort, "Retyr", DialogAnswer::kAbort, 0},          // end of input mid-line
      {kAri, DialogAnswer::kAbort, "", DialogAnswer::kAbort, 0},
      {kAri, DialogAnswer::kAbort, "\nretry\n", DialogAnswer::kAbort, 0},      // Enter: the default
      {kYesNo, DialogAnswer::kNo, "maybe\ny\n", DialogAnswer::kYes, 1},
      {kYesNo, DialogAnswer::kYes, "", DialogAnswer::kYes, 0},
      {DialogButtons::kRetryCancel, DialogAnswer::kCancel, "yes\nr\n", DialogAnswer::kRetry, 1},
      {DialogButtons::kRetryCancel, DialogAnswer::kCancel, "", DialogAnswer::kCancel, 0},
      {DialogButtons::kOk, DialogAnswer::kOk, "whatever\n", DialogAnswer::kOk, 0},  // nothing is read
  };
  for (const Case& c : cases) {
    Answered got = Ask(c.buttons, c.default_answer, c.input);
    EXPECT_EQ(got.answer, c.want) << testing::PrintToString(c.input);
    size_t asked = 0;
    for (size_t at = got.shown.find("Please answer"); at != std::string::npos;
         at = got.shown.find("Please answer", at + 1)) {
      ++asked;
    }
    EXPECT_EQ(asked, static_cast<size_t>(c.asked_again)) << testing::PrintToString(c.input);
  }
  EXPECT_NE(Ask(kAri, DialogAnswer::kAbort, "?\n").shown.find("Please answer Abort, Retry or Ignore."),
            std::string::npos);
}

constexpr uint64_t kMB = 1024 * 1024;

#ifndef _WIN32
// What arrives on `fd` until `want` was read, the writer closed, or 10 s passed.
std::string ReadUntil(int fd, const std::string& want) {
  std::string got;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (got.find(want) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buffer[256];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<size_t>(n));
  }
  return got;
}
#endif

// A long name gives way from its start so the line never wraps, and no byte
// of it reaches the terminal as a control character.
TEST(ConsoleProgressTest, OneLineRedrawnInPlaceOnATerminal) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX pseudo-terminals";
#else
  int master = -1, slave = -1;
  winsize size{};
  size.ws_col = 40;
  size.ws_row = 24;
  // A chroot or container without /dev/pts has none to give.
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
    GTEST_SKIP() << "no pseudo-terminal can be opened here: " << std::strerror(errno);
  }
  FILE* out = fdopen(slave, "w");
  ASSERT_TRUE(out);
  ConsoleDialog console(stdin, out);
  const ProgressBox box{"Title", "Unpacking C:\\Games\\" + std::string(40, 'x') + "\\G\x1b.zip"};
  WorkProgress progress;
  progress.Expect(4 * kMB);
  progress.Add(kMB);
  std::thread shown([&] { console.ShowProgress(box, progress); });
  const std::string first = "\r...xxx\\G?.zip: 1.0 MiB of 4.0 MiB (25%)\x1b[K";
  EXPECT_EQ(ReadUntil(master, first), first);
  progress.Add(kMB);
  EXPECT_NE(ReadUntil(master, "(50%)\x1b[K").find("\r...xxx\\G?.zip: 2.0 MiB of 4.0 MiB (50%)\x1b[K"),
            std::string::npos);
  progress.Finish();
  shown.join();
  // The line is wiped once the work ended, for whatever comes next.
  const std::string rest = ReadUntil(master, "\r\x1b[K");
  ASSERT_GE(rest.size(), 4u);
  EXPECT_EQ(rest.substr(rest.size() - 4), "\r\x1b[K");
  fclose(out);
  close(master);
#endif
}

TEST(ConsoleProgressTest, NothingWhereNoTerminalIs) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX pipes by descriptor";
#else
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  FILE* out = fdopen(fds[1], "w");
  ASSERT_TRUE(out);
  ConsoleDialog console(stdin, out);
  WorkProgress progress;
  progress.Expect(4 * kMB);
  std::thread work([&] {
    progress.Add(kMB);
    progress.Finish();
  });
  console.ShowProgress({"Title", "Unpacking C:\\Games\\Game.zip"}, progress);
  work.join();
  EXPECT_TRUE(progress.finished()) << "it returns once the work ended";
  fclose(out);
  EXPECT_EQ(ReadUntil(fds[0], "never"), "");
  close(fds[0]);
#endif
}

// Told to stop while a box waits for its answer, the program takes the box's
// default, as Enter would, and goes on to its orderly end. The box runs in a
// child, so the request noted stays there.
TEST(ConsoleDialogTest, StopRequestWhileWaitingTakesTheDefault) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX signals";
#else
  int in[2], out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(in[1]);
    close(out[0]);
    HeldTermination held;
    FILE* box_in = fdopen(in[0], "r");
    FILE* box_out = fdopen(out[1], "w");
    const DialogAnswer answer = ConsoleDialog(box_in, box_out)
                                    .Show({"Go on?", "Question", DialogIcon::kNone, DialogButtons::kYesNo,
                                           DialogAnswer::kNo});
    fprintf(box_out, "answer %d\n", static_cast<int>(answer));
    fflush(box_out);
    _exit(0);
  }
  close(in[0]);
  close(out[1]);
  // The input stays open and empty: only the request can end the wait.
  EXPECT_NE(ReadUntil(out[0], "Yes [No]\n").find("Yes [No]\n"), std::string::npos);
  kill(child, SIGTERM);
  EXPECT_NE(ReadUntil(out[0], "answer 7\n").find("answer 7\n"), std::string::npos);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  close(in[1]);
  close(out[0]);
#endif
}

}  // namespace
}  // namespace platform
