// A dialog for tests: records every box and answers from a script; with the
// script used up it answers with the box's default button. Progress boxes
// are recorded too, shown after the delay the test sets, and cancelled when
// the test says so.
#pragma once

#include <chrono>
#include <deque>
#include <vector>

#include "platform/dialog.h"

namespace platform {

class ScriptedDialog : public Dialog {
 public:
  ScriptedDialog() = default;
  explicit ScriptedDialog(std::deque<DialogAnswer> answers) : answers_(std::move(answers)) {}

  DialogAnswer Show(const MessageBox& box) override {
    shown_.push_back(box);
    if (answers_.empty()) return box.default_answer;
    DialogAnswer a = answers_.front();
    answers_.pop_front();
    return a;
  }

  void ShowProgress(const ProgressBox& box, WorkProgress& work) override {
    progress_shown_.push_back(box);
    if (cancel_progress_) work.Cancel();
    work.WaitFinished();
  }
  std::chrono::milliseconds ProgressDelay() const override { return progress_delay_; }

  void set_progress_delay(std::chrono::milliseconds delay) { progress_delay_ = delay; }
  // The user presses Cancel as soon as a progress box appears.
  void set_cancel_progress(bool cancel) { cancel_progress_ = cancel; }

  const std::vector<MessageBox>& shown() const { return shown_; }
  const std::vector<ProgressBox>& progress_shown() const { return progress_shown_; }

 private:
  std::deque<DialogAnswer> answers_;
  std::vector<MessageBox> shown_;
  std::vector<ProgressBox> progress_shown_;
  std::chrono::milliseconds progress_delay_ = std::chrono::milliseconds(500);
  bool cancel_progress_ = false;
};

// While it lives, long work waits at every piece it does until it is
// cancelled (or a minute passed): slow work, however little there is to do.
class WorkWaitsForCancel {
 public:
  WorkWaitsForCancel() {
    WorkProgress::SetPaceForTests([](WorkProgress& work) { work.WaitCancelled(std::chrono::minutes(1)); });
  }
  ~WorkWaitsForCancel() { WorkProgress::SetPaceForTests(nullptr); }
  WorkWaitsForCancel(const WorkWaitsForCancel&) = delete;
  WorkWaitsForCancel& operator=(const WorkWaitsForCancel&) = delete;
};

}  // namespace platform
