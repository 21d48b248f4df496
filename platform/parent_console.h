// The console of the command prompt a program was started from. On Windows
// the programs have no console of their own (no window opens when they are
// started from a desktop or a frontend), so what they print reaches a
// command prompt only through this.
#pragma once

namespace platform {

// Call first in main, before anything is printed. On Windows: attaches to
// the parent's console, if it has one, and points each standard stream that
// leads nowhere at it; a stream already redirected to a file or a pipe
// stays as it is. Nothing on POSIX, where the streams are inherited.
void UseParentConsole();

}  // namespace platform
