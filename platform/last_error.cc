/*
 * Keeps one process-wide code, which stays until SetLastError replaces it.
 */
#include "platform/last_error.h"

namespace platform {

namespace {
int32_t g_last_error = 0;
}

int32_t LastError() { return g_last_error; }
void SetLastError(int32_t code) { g_last_error = code; }

}  // namespace platform
