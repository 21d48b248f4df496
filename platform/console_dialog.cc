#include "platform/console_dialog.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/console_input.h"
#include "platform/console_text.h"
#include "platform/letter_case.h"
#include "platform/private_profile.h"
#include "platform/progress_text.h"
#include "platform/terminal.h"
#include "platform/terminal_text.h"
#include "platform/trim.h"

namespace platform {

namespace {

struct Choice {
  DialogAnswer answer;
  const char* name;
};

std::vector<Choice> ChoicesFor(DialogButtons buttons) {
  switch (buttons) {
    case DialogButtons::kAbortRetryIgnore:
      return {{DialogAnswer::kAbort, "Abort"}, {DialogAnswer::kRetry, "Retry"}, {DialogAnswer::kIgnore, "Ignore"}};
    case DialogButtons::kYesNo:
      return {{DialogAnswer::kYes, "Yes"}, {DialogAnswer::kNo, "No"}};
    case DialogButtons::kRetryCancel:
      return {{DialogAnswer::kRetry, "Retry"}, {DialogAnswer::kCancel, "Cancel"}};
    case DialogButtons::kOk:
      break;
  }
  return {{DialogAnswer::kOk, "OK"}};
}

const char* IconLabel(DialogIcon icon) {
  switch (icon) {
    case DialogIcon::kCritical: return "[error] ";
    case DialogIcon::kWarning: return "[warning] ";
    case DialogIcon::kInformation: return "[information] ";
    case DialogIcon::kNone: break;
  }
  return "";
}

std::string Trim(const std::string& s) { return std::string(platform::Trim(s, " \t\r\n")); }

constexpr auto kRedraw = std::chrono::milliseconds(250);

std::string ProgressLine(const ProgressBox& box, const WorkProgress& work, size_t columns) {
  std::string amount = ": " + ProgressAmount(work.done(), work.expected());
  const double fraction = ProgressFraction(work.done(), work.expected());
  if (fraction >= 0) amount += " (" + std::to_string(static_cast<int>(fraction * 100)) + "%)";
  std::string action = TerminalText(box.action);
  // A line wider than the terminal would wrap, and the next one could not
  // draw over it: the start of a long path gives way first.
  if (columns > 0 && action.size() + amount.size() >= columns) {
    const size_t room = columns - 1 > amount.size() + 3 ? columns - 1 - amount.size() - 3 : 0;
    action = "..." + action.substr(action.size() - std::min(room, action.size()));
  }
  return action + amount;
}

}  // namespace

void ConsoleDialog::ShowProgress(const ProgressBox& box, WorkProgress& work) {
  if (!IsTerminal(out_)) {
    work.WaitFinished();
    return;
  }
  do {
    // Carriage return, the line, then erase what a longer line left.
    // Appended, not added up: GCC 12 warns wrongly about "\r" + std::string.
    std::string line(1, '\r');
    line += ProgressLine(box, work, TerminalColumns(out_));
    WriteText(out_, line + "\x1b[K");
  } while (!work.WaitFinished(kRedraw));
  WriteText(out_, "\r\x1b[K");
}

DialogAnswer ConsoleDialog::Show(const MessageBox& box) {
  std::vector<Choice> choices = ChoicesFor(box.buttons);
  std::string shown = IconLabel(box.icon);
  shown += box.title + "\n" + box.text + "\n";
  for (size_t i = 0; i < choices.size(); ++i) {
    bool is_default = choices[i].answer == box.default_answer;
    shown += std::string(i ? " " : "") + (is_default ? "[" : "") + choices[i].name + (is_default ? "]" : "");
  }
  WriteText(out_, shown + "\n");
  if (choices.size() == 1) return choices.front().answer;  // nothing to choose

  while (true) {
    std::string line;
    int c;
    while ((c = ReadInputByte(in_)) >= 0 && c != '\n') {
      if (line.size() < 256) line.push_back(static_cast<char>(c));
    }
    // A program told to stop takes the default and goes on to its orderly end.
    if (c == kInputStopped) return box.default_answer;
    line = Trim(line);
    // An empty line is Enter, which takes the default as on the desktop.
    if (line.empty()) return box.default_answer;
    for (const Choice& choice : choices) {
      std::string name = choice.name;
      if (EqualsIgnoringCase(line, name) || EqualsIgnoringCase(line, name.substr(0, 1))) return choice.answer;
    }
    if (c == kInputEnded) return box.default_answer;
    // A typo must not count as an answer: Abort would end the run.
    std::string again = "Please answer";
    for (size_t i = 0; i < choices.size(); ++i) {
      again += std::string(i == 0 ? " " : i + 1 == choices.size() ? " or " : ", ") + choices[i].name;
    }
    WriteText(out_, again + ".\n");
  }
}

}  // namespace platform
