#include "platform/in_use_file.h"

#include "platform/file_system-win32.h"
#include "platform/wide_text.h"

namespace platform {

// Held through share modes: a byte-range lock would end with the process
// that took it, even while the programs it started hold the handle. Holders
// share reading and writing, so a look that shares nothing fails while any
// holder is left. Inheritable, for StartProgram to hand on.
std::unique_ptr<InUseFile> InUseFile::Create(const std::string& host_path, std::string* error) {
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE file = CreateFileW(Wide(host_path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                            CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    *error = LastErrorText();
    return nullptr;
  }
  return std::unique_ptr<InUseFile>(new InUseFile(reinterpret_cast<intptr_t>(file)));
}

InUseFile::~InUseFile() { CloseHandle(reinterpret_cast<HANDLE>(handle_)); }

bool HeldInUse(const std::string& host_path) {
  HANDLE file = CreateFileW(Wide(host_path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_SHARING_VIOLATION;
  CloseHandle(file);
  return false;
}

}  // namespace platform
