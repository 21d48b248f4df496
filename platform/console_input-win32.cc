#include "platform/console_input.h"

#include "platform/termination_signals.h"

namespace platform {

int ReadInputByte(FILE* stream) {
  if (TerminationRequested()) return kInputStopped;
  // Ctrl+C and Ctrl+Break end a console read by themselves (it returns no
  // bytes), and a closing console ends it too: the wait needs no watch.
  const int c = fgetc(stream);
  if (c != EOF) return c;
  return TerminationRequested() ? kInputStopped : kInputEnded;
}

}  // namespace platform
