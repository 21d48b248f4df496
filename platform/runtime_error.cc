/*
 * Keeps one process-wide system error code, which each RuntimeError copies as it is constructed,
 * and turns runtime numbers into description text.
 */
#include "platform/runtime_error.h"

namespace platform {

namespace {
// A later SetLastError does not change errors already constructed, since each holds its own copy.
int32_t g_last_error = 0;
}

int32_t LastError() { return g_last_error; }
void SetLastError(int32_t code) { g_last_error = code; }

std::string ErrorDescription(int32_t number) {
  switch (number) {
    case kErrOverflow: return "Overflow";
    case kErrTypeMismatch: return "Type mismatch";
    case kErrFileNotFound: return "File not found";
    case kErrPermissionDenied: return "Permission denied";
    case kErrPathFileAccess: return "Path/File access error";
    case kErrPathNotFound: return "Path not found";
    case kErrInvalidUseOfNull: return "Invalid use of Null";
  }
  return "Application-defined or object-defined error";
}

}  // namespace platform
