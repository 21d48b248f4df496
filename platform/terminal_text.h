// Text from outside the program (a file name typed or read from a database)
// made fit to print on a terminal: no byte of it may steer the terminal.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// `text` with each control character (below space, and DEL) shown as "?".
std::string TerminalText(std::string_view text);

}  // namespace platform
