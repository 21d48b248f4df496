// show_box: shows one message box through the system dialog and prints the
// answer, so the gui tests can try boxes the programs never show. With
// "held" the box is shown while a request to end the program is held off,
// as the launcher does while it writes an archive back, and the request that
// came, if any, is printed after the answer.
//   show_box <title> <text> <none|critical|warning|information>
//            <ok|abort-retry-ignore|yes-no> <default answer> [held]
#include <cstdio>
#include <map>
#include <optional>
#include <string>

#include "platform/dialog.h"
#include "platform/termination_signals.h"

namespace {

using platform::DialogAnswer;

const std::map<std::string, DialogAnswer> kAnswers = {
    {"ok", DialogAnswer::kOk},       {"cancel", DialogAnswer::kCancel}, {"abort", DialogAnswer::kAbort},
    {"retry", DialogAnswer::kRetry}, {"ignore", DialogAnswer::kIgnore}, {"yes", DialogAnswer::kYes},
    {"no", DialogAnswer::kNo},
};

template <typename T>
bool Find(const std::map<std::string, T>& names, const char* name, T& out) {
  auto it = names.find(name);
  if (it == names.end()) return false;
  out = it->second;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  using platform::DialogButtons;
  using platform::DialogIcon;
  const std::map<std::string, DialogIcon> icons = {{"none", DialogIcon::kNone},
                                                   {"critical", DialogIcon::kCritical},
                                                   {"warning", DialogIcon::kWarning},
                                                   {"information", DialogIcon::kInformation}};
  const std::map<std::string, DialogButtons> buttons = {{"ok", DialogButtons::kOk},
                                                        {"abort-retry-ignore", DialogButtons::kAbortRetryIgnore},
                                                        {"yes-no", DialogButtons::kYesNo},
                                                        {"retry-cancel", DialogButtons::kRetryCancel}};
  platform::MessageBox box;
  const bool held = argc == 7 && std::string(argv[6]) == "held";
  if ((argc != 6 && !held) || !Find(icons, argv[3], box.icon) || !Find(buttons, argv[4], box.buttons) ||
      !Find(kAnswers, argv[5], box.default_answer)) {
    std::fprintf(stderr, "usage: show_box <title> <text> <icon> <buttons> <default answer> [held]\n");
    return 2;
  }
  box.title = argv[1];
  box.text = argv[2];
  std::optional<platform::HeldTermination> hold;
  if (held) hold.emplace();
  const DialogAnswer answer = platform::SystemDialog().Show(box);
  for (const auto& [name, value] : kAnswers) {
    if (value == answer) std::printf("%s\n", name.c_str());
  }
  if (platform::TerminationRequested()) std::printf("told to stop (%s)\n", platform::TerminationSignalName());
  return 0;
}
