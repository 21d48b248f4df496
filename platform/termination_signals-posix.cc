#include "platform/termination_signals.h"

#include <signal.h>

namespace platform {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
volatile sig_atomic_t requested = 0;
int depth = 0;
struct sigaction previous[3];

void Note(int signal) { requested = signal; }

}  // namespace

HeldTermination::HeldTermination() {
  if (depth++ > 0) return;
  struct sigaction action {};
  action.sa_handler = Note;
  sigemptyset(&action.sa_mask);
  // Restarted, so reads and writes in progress finish instead of failing.
  action.sa_flags = SA_RESTART;
  for (int i = 0; i < 3; ++i) {
    sigaction(kSignals[i], nullptr, &previous[i]);
    // A signal the caller chose to ignore (nohup) stays ignored.
    if (previous[i].sa_handler != SIG_IGN) sigaction(kSignals[i], &action, nullptr);
  }
}

HeldTermination::~HeldTermination() {
  if (--depth > 0) return;
  for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &previous[i], nullptr);
}

bool TerminationRequested() { return requested != 0; }

const char* TerminationSignalName() {
  switch (requested) {
    case SIGTERM:
      return "SIGTERM";
    case SIGINT:
      return "SIGINT";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "";
  }
}

}  // namespace platform
