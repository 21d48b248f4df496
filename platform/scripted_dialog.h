// A dialog for tests: records every box and answers from a script; with the
// script used up it answers with the box's default button.
#pragma once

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

  const std::vector<MessageBox>& shown() const { return shown_; }

 private:
  std::deque<DialogAnswer> answers_;
  std::vector<MessageBox> shown_;
};

}  // namespace platform
