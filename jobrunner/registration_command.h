// The command line that registers or unregisters a server through the
// command interpreter, and which targets can safely be put in it.
#pragma once

#include <string>

namespace jobrunner {

// `command_prefix` is the interpreter followed by " /c ".
std::string RegistrationCommandLine(const std::string& command_prefix, const std::string& target, bool silent,
                                    bool unregister);

// False for a target that would not reach the registration program as one
// whole file name once quoted: a double quote closes the quotes early, and a
// trailing backslash escapes the closing quote.
bool FitsInQuotes(const std::string& target);

}  // namespace jobrunner
