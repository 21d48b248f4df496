// The desktop message box, shown by a module beside the program that is
// loaded with the first box: linking the toolkit would load its seventy-odd
// libraries at every start, and most runs show no box.
#include "platform/desktop_dialog.h"

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

#include "platform/console_dialog.h"
#include "platform/desktop_dialog_module.h"
#include "platform/dynamic_library.h"
#include "platform/program.h"
#include "platform/termination_signals.h"

namespace platform {

namespace {

#ifdef DESKTOP_DIALOG_MODULE

bool DisplayNamed() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

class ModuleDialog : public Dialog {
 public:
  DialogAnswer Show(const MessageBox& box) override {
    std::call_once(load_, [this] { Load(); });
    if (show_) {
      const DesktopBoxRequest request{box.text.data(),
                                      box.text.size(),
                                      box.title.data(),
                                      box.title.size(),
                                      static_cast<int>(box.icon),
                                      static_cast<int>(box.buttons),
                                      static_cast<int>(box.default_answer),
                                      &StopRequested};
      if (int answer = show_(&request)) return static_cast<DialogAnswer>(answer);
    }
    return console_.Show(box);
  }

  void ShowProgress(const ProgressBox& box, WorkProgress& work) override {
    std::call_once(load_, [this] { Load(); });
    if (progress_) {
      const DesktopProgressRequest request{box.title.data(), box.title.size(), box.action.data(), box.action.size(),
                                           &work, &Poll, &Cancel};
      if (progress_(&request)) return;
    }
    console_.ShowProgress(box, work);
  }

 private:
  // Only from the program's own folder; without the module (or the toolkit
  // it needs) every box goes to the console.
  void Load() {
    std::string error;
    std::unique_ptr<DynamicLibrary> module =
        DynamicLibrary::Open(ProgramHostFolder() + "/" DESKTOP_DIALOG_MODULE, &error);
    if (!module) return;
    show_ = reinterpret_cast<ShowDesktopBoxFunction>(module->Symbol(DESKTOP_BOX_ENTRY));
    progress_ = reinterpret_cast<ShowDesktopProgressFunction>(module->Symbol(DESKTOP_PROGRESS_ENTRY));
    module->Keep();
  }

  static int Poll(void* work, unsigned long long* done, unsigned long long* expected) {
    const WorkProgress& progress = *static_cast<WorkProgress*>(work);
    // Finished first: what it did by then is all it did.
    const bool finished = progress.finished();
    *done = progress.done();
    *expected = progress.expected();
    return finished;
  }

  static void Cancel(void* work) { static_cast<WorkProgress*>(work)->Cancel(); }

  static int StopRequested() { return TerminationRequested(); }

  std::once_flag load_;
  ShowDesktopBoxFunction show_ = nullptr;
  ShowDesktopProgressFunction progress_ = nullptr;
  ConsoleDialog console_;
};

#endif  // DESKTOP_DIALOG_MODULE

}  // namespace

Dialog* OpenDesktopDialog() {
#ifdef DESKTOP_DIALOG_MODULE
  if (!DisplayNamed()) return nullptr;
  static ModuleDialog instance;
  return &instance;
#else
  // Built without a desktop toolkit: every box goes to the console.
  return nullptr;
#endif
}

}  // namespace platform
