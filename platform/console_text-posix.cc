/*
 * Writes the text unchanged and flushes, so nothing stays buffered.
 */
#include "platform/console_text.h"

namespace platform {

void WriteText(FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

}  // namespace platform
