// Message boxes: the only way both programs speak to a person outside the log.
#pragma once

#include <chrono>
#include <string>

#include "platform/work_progress.h"

namespace platform {

enum class DialogIcon { kNone, kCritical, kWarning, kInformation };
enum class DialogButtons { kOk, kAbortRetryIgnore, kYesNo, kRetryCancel };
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

  // Long work that has run for ProgressDelay() is shown until it ends: how
  // far it got, and a way to cancel it. Returns once `work` finished.
  virtual void ShowProgress(const ProgressBox& box, WorkProgress& work);
  // Quicker work shows nothing, so ordinary launches never flash a window.
  virtual std::chrono::milliseconds ProgressDelay() const { return std::chrono::milliseconds(500); }
};

// The desktop dialog when a display can be opened, else the console one.
Dialog& SystemDialog();

}  // namespace platform
