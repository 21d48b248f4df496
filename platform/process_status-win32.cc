#include "platform/process_status.h"

#include "platform/windows_api.h"

namespace platform {

int64_t CurrentProcessId() { return GetCurrentProcessId(); }

bool ProcessIsRunning(int64_t pid) {
  if (pid <= 0 || pid > 0xFFFFFFFF) return false;
  HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  // Another user's process may refuse us: it is there all the same.
  if (!process) return GetLastError() == ERROR_ACCESS_DENIED;
  const DWORD wait = WaitForSingleObject(process, 0);
  bool running = wait == WAIT_TIMEOUT;
  if (wait == WAIT_FAILED) {
    DWORD code = 0;
    running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
  }
  CloseHandle(process);
  return running;
}

}  // namespace platform
