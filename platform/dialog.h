// Message boxes: the only way both programs speak to a person outside the log.
#pragma once

#include <string>

namespace platform {

enum class DialogIcon { kNone, kCritical, kWarning, kInformation };
enum class DialogButtons { kOk, kAbortRetryIgnore, kYesNo };
// Windows' answer numbers.
enum class DialogAnswer { kOk = 1, kCancel = 2, kAbort = 3, kRetry = 4, kIgnore = 5, kYes = 6, kNo = 7 };

struct MessageBox {
  std::string text;
  std::string title;
  DialogIcon icon = DialogIcon::kNone;
  DialogButtons buttons = DialogButtons::kOk;
  DialogAnswer default_answer = DialogAnswer::kOk;
};

class Dialog {
 public:
  virtual ~Dialog() = default;
  // Shows the box modally; returns only when it has been answered.
  virtual DialogAnswer Show(const MessageBox& box) = 0;
};

// The desktop dialog when a display can be opened, else the console one.
Dialog& SystemDialog();

}  // namespace platform
