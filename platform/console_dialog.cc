#include "platform/console_dialog.h"

#include <string>
#include <vector>

#include "platform/private_profile.h"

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

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

}  // namespace

DialogAnswer ConsoleDialog::Show(const MessageBox& box) {
  std::vector<Choice> choices = ChoicesFor(box.buttons);
  fprintf(out_, "%s%s\n%s\n", IconLabel(box.icon), box.title.c_str(), box.text.c_str());
  for (size_t i = 0; i < choices.size(); ++i) {
    bool is_default = choices[i].answer == box.default_answer;
    fprintf(out_, "%s%s%s%s", i ? " " : "", is_default ? "[" : "", choices[i].name, is_default ? "]" : "");
  }
  fprintf(out_, "\n");
  fflush(out_);
  if (choices.size() == 1) return choices.front().answer;  // nothing to choose

  while (true) {
    std::string line;
    int c;
    while ((c = fgetc(in_)) != EOF && c != '\n') {
      if (line.size() < 256) line.push_back(static_cast<char>(c));
    }
    line = Trim(line);
    // An empty line is Enter, which takes the default as on the desktop.
    if (line.empty()) return box.default_answer;
    for (const Choice& choice : choices) {
      std::string name = choice.name;
      if (EqualsIgnoringCase(line, name) || EqualsIgnoringCase(line, name.substr(0, 1))) return choice.answer;
    }
    if (c == EOF) return box.default_answer;
    // A typo must not count as an answer: Abort would end the run.
    fprintf(out_, "Please answer");
    for (size_t i = 0; i < choices.size(); ++i) {
      fprintf(out_, "%s%s", i == 0 ? " " : i + 1 == choices.size() ? " or " : ", ", choices[i].name);
    }
    fprintf(out_, ".\n");
    fflush(out_);
  }
}

}  // namespace platform
