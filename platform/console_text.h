// Text for a person at a console, or for the file or pipe that standard
// output or standard error is redirected to. The programs' text is UTF-8,
// its lines ended "\n" or "\r\n". A Windows console shows UTF-8 only
// through its UTF-16 calls (written as bytes it reads them in the OEM code
// page), and Windows text files end every line CR LF.
#pragma once

#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>

namespace platform {

// Writes `text` to `stream` at once, after what the stream holds: on
// Windows a console gets it as UTF-16, a file or pipe as UTF-8 with every
// line ended CR LF; elsewhere it goes as it is.
void WriteText(FILE* stream, std::string_view text);

// Every line end made CR LF, whether "\n" or "\r\n"; a lone "\r" (a line
// drawn over) stays.
std::string WithCrLf(std::string_view text);

// A stream onto WriteText(stream) that hands it whole lines, for writers
// that put a line together piece by piece. Flushed when the program ends
// through EndProcess or returns from main.
std::ostream& TextStream(FILE* stream);

}  // namespace platform
