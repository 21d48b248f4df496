// What a program knows about itself: its folder, its version, its argument
// text, the clock and how it ends.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform {

// Host folder of the running program file (no trailing separator unless it
// is a root).
std::string ProgramHostFolder();

// The running program file's own name ("Quorvel", "Quorvel.exe"); "" when
// the system does not say.
std::string ProgramFileName();

// Loads the drive map from "Drives.ini" beside the program. Nothing on
// Windows, where paths are the system's own.
void LoadProgramDrives();

// The program's folder as the system reports it, in Windows form (no
// trailing "\" unless it is a drive root).
std::string ProgramFolder();

int VersionMajor();
int VersionMinor();

// The Windows-style argument text rebuilt from argv (without the program's
// own name): a POSIX shell has already removed the quotes the user typed, so
// an argument holding a blank is quoted again after its first "=".
std::string ArgumentText(const std::vector<std::string>& args);

// The program's argument text as Windows gives it: on Windows the raw command
// line after the program's own name, exactly as the program was started with
// it; on POSIX ArgumentText of argv.
std::string CommandLineText(int argc, char** argv);

// The program's arguments (without its own name) in UTF-8: on Windows split
// from the wide command line by the Windows rules, so no character is lost
// to the ANSI code page; on POSIX argv as it is.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// True when standard error is a terminal, so a person is reading it.
bool StandardErrorIsTerminal();

// Local date and time, "yyyy-MM-dd HH:mm:ss".
std::string LocalTimeText();

// The value of an environment variable, "" when unset. Names ignore case
// when the exact one is missing, as on Windows.
std::string GetEnv(const std::string& name);

// Ends the process. Tests install a hook that throws instead of exiting.
[[noreturn]] void EndProcess(int exit_code);
void SetEndProcessHook(std::function<void(int)> hook);

}  // namespace platform
