// The desktop message box: the system's own, so no module is loaded.
#include "platform/desktop_dialog.h"

#include <atomic>
#include <cwchar>

#include "platform/console_dialog.h"
#include "platform/desktop_dialog_layout.h"
#include "platform/progress_window-win32.h"
#include "platform/termination_signals.h"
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
    case DialogButtons::kRetryCancel:
      return MB_RETRYCANCEL;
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

// How often an open box looks whether the program was told to stop.
constexpr UINT kStopCheckMs = 150;

// The answer a box of this thread gives when the program is told to stop.
thread_local DialogAnswer stop_answer = DialogAnswer::kOk;

BOOL CALLBACK PressStopAnswer(HWND window, LPARAM answer) {
  wchar_t name[8] = {};
  // "#32770" is the class of dialog boxes, the message box's own.
  if (GetClassNameW(window, name, 8) && wcscmp(name, L"#32770") == 0) {
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(answer), BN_CLICKED), 0);
  }
  return TRUE;
}

// A program told to stop (Ctrl+C, closing its console) does not wait for
// someone to read a box: it closes as if its default button had been pressed.
void CALLBACK CheckStop(HWND, UINT, UINT_PTR timer, DWORD) {
  if (!TerminationRequested()) return;
  KillTimer(nullptr, timer);
  EnumThreadWindows(GetCurrentThreadId(), PressStopAnswer, static_cast<LPARAM>(stop_answer));
}

class SystemMessageBox : public Dialog {
 public:
  DialogAnswer Show(const MessageBox& box) override {
    if (TerminationRequested()) return DefaultAnswerOf(box);
    if (!unavailable_) {
      const std::wstring text = Wide(DisplayText(box.text));
      const std::wstring title = Wide(DisplayTitle(box.title));
      stop_answer = DefaultAnswerOf(box);
      // A thread timer: the box's own message loop runs it.
      const UINT_PTR timer = SetTimer(nullptr, 0, kStopCheckMs, CheckStop);
      const int answer = MessageBoxW(nullptr, text.c_str(), title.c_str(),
                                     IconFlags(box.icon) | ButtonFlags(box.buttons) | DefaultButtonFlags(box) |
                                         MB_SETFOREGROUND | MB_TASKMODAL);
      if (timer) KillTimer(nullptr, timer);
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
