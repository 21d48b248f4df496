// The desktop message box: the system's own, so no module is loaded.
#include "platform/desktop_dialog.h"

#include <atomic>

#include "platform/console_dialog.h"
#include "platform/desktop_dialog_layout.h"
#include "platform/progress_window-win32.h"
#include "platform/wide_text.h"
#include "platform/windows_api.h"

namespace platform {

namespace {

UINT IconFlags(DialogIcon icon) {
  switch (icon) {
    case DialogIcon::kCritical:
      return MB_ICONERROR;
    case DialogIcon::kWarning:
      return MB_ICONWARNING;
    case DialogIcon::kInformation:
      return MB_ICONINFORMATION;
    case DialogIcon::kNone:
      break;
  }
  return 0;
}

UINT ButtonFlags(DialogButtons buttons) {
  switch (buttons) {
    case DialogButtons::kAbortRetryIgnore:
      return MB_ABORTRETRYIGNORE;
    case DialogButtons::kYesNo:
      return MB_YESNO;
    case DialogButtons::kOk:
      break;
  }
  return MB_OK;
}

// The default button by its place among the box's buttons.
UINT DefaultButtonFlags(const MessageBox& box) {
  const std::vector<DialogButton> buttons = ButtonsOf(box.buttons);
  const DialogAnswer answer = DefaultAnswerOf(box);
  constexpr UINT kFlags[] = {MB_DEFBUTTON1, MB_DEFBUTTON2, MB_DEFBUTTON3};
  for (size_t i = 0; i < buttons.size() && i < 3; ++i) {
    if (buttons[i].answer == answer) return kFlags[i];
  }
  return MB_DEFBUTTON1;
}

bool IsButtonOf(DialogButtons buttons, int answer) {
  for (const DialogButton& button : ButtonsOf(buttons)) {
    if (static_cast<int>(button.answer) == answer) return true;
  }
  return false;
}

class SystemMessageBox : public Dialog {
 public:
  DialogAnswer Show(const MessageBox& box) override {
    if (!unavailable_) {
      const std::wstring text = Wide(DisplayText(box.text));
      const std::wstring title = Wide(DisplayTitle(box.title));
      const int answer = MessageBoxW(nullptr, text.c_str(), title.c_str(),
                                     IconFlags(box.icon) | ButtonFlags(box.buttons) | DefaultButtonFlags(box) |
                                         MB_SETFOREGROUND | MB_TASKMODAL);
      if (IsButtonOf(box.buttons, answer)) return static_cast<DialogAnswer>(answer);
      // No desktop to show it on (a service, a session without a display):
      // this box and the later ones go to the console.
      unavailable_ = true;
    }
    return console_.Show(box);
  }

  void ShowProgress(const ProgressBox& box, WorkProgress& work) override {
    if (!unavailable_ && ShowProgressWindow(box, work)) return;
    console_.ShowProgress(box, work);
  }

 private:
  std::atomic<bool> unavailable_{false};
  ConsoleDialog console_;
};

}  // namespace

Dialog* OpenDesktopDialog() {
  static SystemMessageBox instance;
  return &instance;
}

}  // namespace platform
