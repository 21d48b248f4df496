#include "platform/desktop_dialog.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/program.h"

namespace platform {
namespace {

// Without a display the system's box cannot show: the console answers, here
// from an empty input, with the box's default button.
TEST(DesktopDialogWin32, WithoutADisplayTheConsoleAnswers) {
  if (!GetEnv("DISPLAY").empty()) GTEST_SKIP() << "a display is named: the box would wait for a person";
  ASSERT_TRUE(std::freopen("NUL", "r", stdin));
  Dialog* dialog = OpenDesktopDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(&SystemDialog(), dialog);
  MessageBox box;
  box.text = "Insert the disk\r\nand press Retry";
  box.title = "Quorvel";
  box.icon = DialogIcon::kWarning;
  box.buttons = DialogButtons::kAbortRetryIgnore;
  box.default_answer = DialogAnswer::kRetry;
  EXPECT_EQ(dialog->Show(box), DialogAnswer::kRetry);
  box.buttons = DialogButtons::kYesNo;
  box.default_answer = DialogAnswer::kNo;
  EXPECT_EQ(dialog->Show(box), DialogAnswer::kNo);
}

}  // namespace
}  // namespace platform
