#include "platform/console_dialog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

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
  char* out_text = nullptr;
  size_t out_size = 0;
  FILE* out = open_memstream(&out_text, &out_size);
  MessageBox box{"The file was not found!", "Vantorra Launcher", DialogIcon::kWarning, buttons, default_answer};
  DialogAnswer answer = ConsoleDialog(in, out).Show(box);
  fclose(in);
  fclose(out);
  Answered result{answer, std::string(out_text, out_size)};
  free(out_text);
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

}  // namespace
}  // namespace platform
