// Splits text into lines the way the job file has always been read: CR LF,
// a lone LF and a lone CR all end a line, and the last line needs no end.
#pragma once

#include <string_view>

namespace jobrunner {

class LineReader {
 public:
  explicit LineReader(std::string_view text) : text_(text) {}
  // The next line without its end; false when the text is used up.
  bool Next(std::string_view* line);

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

}  // namespace jobrunner
