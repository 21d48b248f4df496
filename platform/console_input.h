// What a person types for a console box, byte by byte, straight from the
// system: nothing is read ahead of the answer into the C library's buffer,
// and the wait ends when the program is told to stop.
#pragma once

#include <cstdio>

namespace platform {

inline constexpr int kInputEnded = -1;    // end of input, or it cannot be read
inline constexpr int kInputStopped = -2;  // a held request to end came (termination_signals.h)

// The next byte (0 to 255) of `stream`, or kInputEnded or kInputStopped.
int ReadInputByte(FILE* stream);

}  // namespace platform
