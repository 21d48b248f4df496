/*
 * Cuts one line per call out of the text, as views that need the text kept alive.
 */
#include "jobrunner/line_reader.h"

namespace jobrunner {

bool LineReader::Next(std::string_view* line) {
  // A line end at the very end leaves no empty last line: "a\n" gives only "a".
  if (pos_ >= text_.size()) return false;
  size_t end = text_.find_first_of("\r\n", pos_);
  if (end == std::string_view::npos) {
    *line = text_.substr(pos_);
    pos_ = text_.size();
    return true;
  }
  *line = text_.substr(pos_, end - pos_);
  pos_ = end + 1;
  if (text_[end] == '\r' && pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
  return true;
}

}  // namespace jobrunner
