// Whether a stream is a terminal a person watches, and how wide it is.
#pragma once

#include <cstddef>
#include <cstdio>

namespace platform {

bool IsTerminal(FILE* stream);
// 0 when the terminal does not say.
size_t TerminalColumns(FILE* stream);

}  // namespace platform
