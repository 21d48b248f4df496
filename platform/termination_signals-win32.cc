#include "platform/termination_signals.h"

#include <atomic>

#include "platform/windows_api.h"

namespace platform {

namespace {

std::atomic<DWORD> requested{0};
std::atomic<bool> noted{false};
int depth = 0;
// Set while nothing is held: a closing console waits for it.
HANDLE released = CreateEventW(nullptr, TRUE, TRUE, nullptr);

BOOL WINAPI Note(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
  requested = event;
  noted = true;
  // The system ends the process once this returns from a close: the held
  // work gets the few seconds Windows allows to undo itself first.
  if (event == CTRL_CLOSE_EVENT && released) WaitForSingleObject(released, 4500);
  return TRUE;
}

}  // namespace

HeldTermination::HeldTermination() {
  if (depth++ > 0) return;
  if (released) ResetEvent(released);
  SetConsoleCtrlHandler(Note, TRUE);
}

HeldTermination::~HeldTermination() {
  if (--depth > 0) return;
  SetConsoleCtrlHandler(Note, FALSE);
  if (released) SetEvent(released);
}

bool TerminationRequested() { return noted; }

const char* TerminationSignalName() {
  if (!noted) return "";
  switch (requested) {
    case CTRL_C_EVENT:
      return "CTRL_C_EVENT";
    case CTRL_BREAK_EVENT:
      return "CTRL_BREAK_EVENT";
    case CTRL_CLOSE_EVENT:
      return "CTRL_CLOSE_EVENT";
    default:
      return "";
  }
}

}  // namespace platform
