// Whether a name written in a file is likely a slip for the one wanted
// ("Progam" for "Program", "Emulator 0" for "Emulator0"), so a message can
// point at it.
#pragma once

#include <string_view>

namespace launcher {

// Case, blanks, "_" and "-" aside, at most two letters added, dropped or
// changed. A name equal to the one wanted is no slip.
bool NearlyMatches(std::string_view written, std::string_view wanted);

}  // namespace launcher
