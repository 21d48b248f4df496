/*
 * Checks the Windows side against real system state: environment variables, the running program's
 * folder and raw command lines. For the last, the test program starts itself twice, filtered to
 * one child test, and reads the verdict from the exit code.
 */
#include "platform/program.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/process.h"
#include "platform/wide_text.h"
#include "platform/windows_api.h"

namespace platform {
namespace {

// The child's filter; it must match the suite and name of the child test below.
constexpr char kChildTest[] = "CommandLineTextChild.IsTheRawTail";

TEST(GetEnvWin32, NamesIgnoreCase) {
  SetEnvironmentVariableW(L"VtTestComSpec", L"C:\\mixed");
  EXPECT_EQ(GetEnv("VtTestComSpec"), "C:\\mixed");
  EXPECT_EQ(GetEnv("VTTESTCOMSPEC"), "C:\\mixed");
  EXPECT_EQ(GetEnv("vttestcomspec"), "C:\\mixed");
  // 1000 characters exceed GetEnv's first buffer of 256, so it has to grow and ask again.
  SetEnvironmentVariableW(L"VtTestComSpec", std::wstring(1000, L'x').c_str());
  EXPECT_EQ(GetEnv("VtTestComSpec"), std::string(1000, 'x')) << "a value longer than the first buffer";
  // A null value deletes the variable.
  SetEnvironmentVariableW(L"VtTestComSpec", nullptr);
  EXPECT_EQ(GetEnv("VtTestComSpec"), "");
  EXPECT_EQ(GetEnv("VtTestComSpec=C:"), "");
  EXPECT_EQ(GetEnv(""), "");
  EXPECT_FALSE(GetEnv("SystemRoot").empty());
}

TEST(ProgramFolderWin32, IsTheFolderOfTheRunningProgram) {
  const std::string folder = ProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_NE(folder.back(), '\\');
  EXPECT_EQ(ProgramHostFolder(), folder) << "paths are native";
  EXPECT_TRUE(std::filesystem::exists(folder + "\\unit_tests.exe")) << folder;
  LoadProgramDrives();  // no drive map on Windows: nothing happens
}

// Run by the next test as a program of its own, with the tail it wants.
TEST(CommandLineTextChild, IsTheRawTail) {
  // Set by the parent test only, so an ordinary run skips here.
  const char* want = std::getenv("VT_WANT_TAIL");
  if (!want) GTEST_SKIP() << "runs only as the child of CommandLineTextWin32";
  EXPECT_EQ(CommandLineText(0, nullptr), want);
}

TEST(CommandLineTextWin32, IsTheRawTailAfterAQuotedOrUnquotedName) {
  // The double blank and the trailing one would be lost if the tail were split and joined again.
  const std::string tail = std::string("--gtest_filter=") + kChildTest + " \"db=A fn=B\"  id=3 ";
  // Both children inherit this variable, so it must be set before they start.
  SetEnvironmentVariableW(L"VT_WANT_TAIL", Wide(tail).c_str());
  const std::string program = ProgramHostFolder() + "\\unit_tests.exe";
  std::string error;
  std::optional<Process> quoted = StartProgramWithCommandTail(program, tail, "", &error);
  ASSERT_TRUE(quoted) << error;
  EXPECT_EQ(quoted->Wait(), 0) << "quoted name";

  // Unquoted, as a command interpreter starts a name without blanks.
  std::wstring line = Wide("unit_tests.exe  " + tail);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  // CreateProcessW may write to the command line, hence the mutable buffer.
  ASSERT_TRUE(CreateProcessW(Wide(program).c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &startup, &info));
  WaitForSingleObject(info.hProcess, 60000);
  // Starts as a failure, so an exit code that can't be read doesn't pass.
  DWORD code = 1;
  GetExitCodeProcess(info.hProcess, &code);
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  EXPECT_EQ(code, 0u) << "unquoted name";
  SetEnvironmentVariableW(L"VT_WANT_TAIL", nullptr);
}

}  // namespace
}  // namespace platform
