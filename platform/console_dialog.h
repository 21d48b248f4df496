// A message box on the terminal: printed to standard error, answered by one
// line of standard input (the button's name or its first letter, any case).
// An unknown answer is asked again; an empty line or the end of input gives
// the default button, so a run with no input never waits or loops. Progress
// is one line redrawn in place, and only on a terminal: a log or a pipe gets
// nothing.
#pragma once

#include <cstdio>

#include "platform/dialog.h"

namespace platform {

class ConsoleDialog : public Dialog {
 public:
  ConsoleDialog(FILE* in = stdin, FILE* out = stderr) : in_(in), out_(out) {}
  DialogAnswer Show(const MessageBox& box) override;
  void ShowProgress(const ProgressBox& box, WorkProgress& work) override;

 private:
  FILE* in_;
  FILE* out_;
};

}  // namespace platform
