#include "platform/parent_console.h"

#include <cstdio>

#include "platform/windows_api.h"

namespace platform {

namespace {

// A handle the program was given: a file, a pipe or a console. A program
// started from a desktop gets none, or one that leads nowhere.
bool Leads(HANDLE handle) {
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// Points one standard handle, and the C stream over it, at the console.
void Reopen(DWORD which, FILE* stream, const wchar_t* device, const wchar_t* mode) {
  if (Leads(GetStdHandle(which))) return;
  HANDLE console = CreateFileW(device, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
  if (console == INVALID_HANDLE_VALUE) return;
  SetStdHandle(which, console);
  if (_wfreopen(device, mode, stream) == nullptr) return;
  // Standard error shows each line as it is written, as on a console program.
  if (stream == stderr) setvbuf(stderr, nullptr, _IONBF, 0);
}

}  // namespace

void UseParentConsole() {
  // Attached even when every stream is redirected: a handle the prompt
  // passed on may be its console's own, usable only from that console.
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
  Reopen(STD_INPUT_HANDLE, stdin, L"CONIN$", L"r");
  Reopen(STD_OUTPUT_HANDLE, stdout, L"CONOUT$", L"w");
  Reopen(STD_ERROR_HANDLE, stderr, L"CONOUT$", L"w");
}

}  // namespace platform
