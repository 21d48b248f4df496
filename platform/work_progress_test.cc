/*
 * Checks RunWithProgress against a scripted dialog, on the quick, slow, dialogless and throwing
 * paths, and then how amounts of work are put into words and fractions. The slow cases do not
 * depend on timing: their work waits until it is cancelled, so it is still running when the delay
 * is over.
 */
#include "platform/work_progress.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "platform/progress_text.h"
#include "platform/scripted_dialog.h"

namespace platform {
namespace {

using std::chrono::milliseconds;

const ProgressBox kBox{"Title", "Unpacking C:\\Games\\Game.zip"};

// The estimate runs only once a box is due, so quick work pays nothing for it.
TEST(WorkProgressTest, QuickWorkShowsNothingSlowWorkShowsTheBoxUntilItEnds) {
  struct Case {
    const char* what;
    // The long delay is never waited out, since quick work ends the wait at once; zero makes the
    // box due immediately.
    milliseconds delay;
    bool slow;  // the work runs until cancelled
    bool cancel;
    bool box;
  } cases[] = {
      {"quick work", milliseconds(60000), false, false, false},
      {"slow work, cancelled", milliseconds(0), true, true, true},
      {"slow work, cancelled after the delay", milliseconds(20), true, true, true},
  };
  for (const Case& c : cases) {
    ScriptedDialog dialog;
    dialog.set_progress_delay(c.delay);
    dialog.set_cancel_progress(c.cancel);
    WorkProgress progress;
    std::thread::id worker;
    RunWithProgress(
        &dialog, kBox, progress,
        [&] {
          worker = std::this_thread::get_id();
          // Nothing in the work or the estimate cancels, so this has to come through the dialog.
          // The minute keeps a broken cancel from hanging the test.
          if (c.slow) progress.WaitCancelled(std::chrono::minutes(1));
          // Added after the cancel too: cancelling is a request, and work already done still
          // counts.
          progress.Add(10);
        },
        [](WorkProgress& work) { work.Expect(100); });
    // Both threads are joined by now, so what they wrote can be read without a lock.
    EXPECT_TRUE(progress.finished()) << c.what;
    EXPECT_NE(worker, std::this_thread::get_id()) << c.what << ": the work has a thread of its own";
    ASSERT_EQ(dialog.progress_shown().size(), c.box ? 1u : 0u) << c.what;
    if (c.box) {
      EXPECT_EQ(dialog.progress_shown()[0].action, kBox.action);
      EXPECT_EQ(dialog.progress_shown()[0].title, kBox.title);
    }
    EXPECT_EQ(progress.cancelled(), c.cancel) << c.what;
    // The estimate is the only one to set 100, so 0 shows that it never ran.
    EXPECT_EQ(progress.expected(), c.box ? 100u : 0u) << c.what;
    EXPECT_EQ(progress.done(), 10u) << c.what;
  }
}

TEST(WorkProgressTest, WithoutADialogTheWorkRunsHereUnwatched) {
  WorkProgress progress;
  std::thread::id worker;
  RunWithProgress(nullptr, kBox, progress, [&] { worker = std::this_thread::get_id(); });
  // Had the work been given a thread, the ids would differ.
  EXPECT_EQ(worker, std::this_thread::get_id());
  EXPECT_TRUE(progress.finished());
}

TEST(WorkProgressTest, AnExceptionFromTheWorkReachesTheCaller) {
  ScriptedDialog dialog;
  WorkProgress progress;
  // An exception leaving a thread's function would end the program, so this also shows that it was
  // carried over.
  EXPECT_THROW(RunWithProgress(&dialog, kBox, progress, [] { throw std::runtime_error("x"); }), std::runtime_error);
  EXPECT_TRUE(progress.finished());
}

TEST(WorkProgressTest, AmountsNeverShowMoreDoneThanExpected) {
  constexpr uint64_t kMB = 1024 * 1024;
  struct Case {
    uint64_t done, expected;
    const char* text;
    // -1 means that no fraction can be given, because the expected amount is 0, that is, not
    // known.
    double fraction;
  } cases[] = {
      {0, 0, "0 bytes", -1},
      {1, 0, "1 byte", -1},
      {1536, 0, "1.5 KiB", -1},
      {5 * kMB, 10 * kMB, "5.0 MiB of 10.0 MiB", 0.5},
      {0, 3 * kMB * 1024, "0 bytes of 3.0 GiB", 0},
      // The headers said less than there was.
      {11 * kMB, 10 * kMB, "11.0 MiB of 11.0 MiB", 1},
      {uint64_t{5} << 50, uint64_t{5} << 50, "5120.0 TiB of 5120.0 TiB", 1},
  };
  for (const Case& c : cases) {
    // When more is done than expected, the total rises with it: 11 of 10 MiB reads as 11 of 11 and
    // the fraction stays at 1. TiB is the largest unit in the table, so 5 << 50 bytes read as 5 *
    // 1024 = 5120 TiB.
    EXPECT_EQ(ProgressAmount(c.done, c.expected), c.text);
    EXPECT_DOUBLE_EQ(ProgressFraction(c.done, c.expected), c.fraction) << c.text;
  }
}

}  // namespace
}  // namespace platform
