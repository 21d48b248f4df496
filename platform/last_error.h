// The code the last direct system call left, as the programs report it beside
// a runtime error (the stand-in for the Windows API's last-error value).
#pragma once

#include <cstdint>

namespace platform {

// 0 when there is none. Only the calls that stand in for Windows API calls
// set it.
int32_t LastError();
void SetLastError(int32_t code);

}  // namespace platform
