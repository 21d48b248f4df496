#include "platform/file_lock.h"

#include "platform/file_system-win32.h"
#include "platform/wide_text.h"

namespace platform {

namespace {

HANDLE AsHandle(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

}  // namespace

// A byte-range lock: the system releases it when its handle closes or its
// process ends. The file holds nothing: its first byte only stands for the lock.
std::unique_ptr<FileLock> FileLock::Wait(const std::string& host_path, std::string* error) {
  HANDLE file = CreateFileW(Wide(host_path).c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    *error = LastErrorText();
    return nullptr;
  }
  OVERLAPPED at{};
  // Without LOCKFILE_FAIL_IMMEDIATELY the call waits for the holder.
  if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at)) {
    *error = LastErrorText();
    CloseHandle(file);
    return nullptr;
  }
  return std::unique_ptr<FileLock>(new FileLock(reinterpret_cast<intptr_t>(file)));
}

FileLock::~FileLock() { CloseHandle(AsHandle(handle_)); }

}  // namespace platform
