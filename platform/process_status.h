// Whether a process is still there, by its id: how a folder in use by a game
// that was started earlier is told apart from one a crashed run left behind.
#pragma once

#include <cstdint>

namespace platform {

int64_t CurrentProcessId();

// True while the process runs (also when it belongs to another user); one that
// has ended but was not waited for yet does not count. An id the system has
// since given to another process also counts as running.
bool ProcessIsRunning(int64_t pid);

}  // namespace platform
