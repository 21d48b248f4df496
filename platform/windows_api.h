// The one way into the Windows API (inside platform/ only): windows.h with
// the macros that would rename our own functions taken back out.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#undef CopyFile
#undef CreateFolder
#undef DeleteFile
#undef GetCurrentDirectory
#undef MessageBox
#undef MoveFile
#undef ReplaceFile
#undef SearchPath
#undef GetEnvironmentVariable
