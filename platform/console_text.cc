/*
 * Makes line ends CR LF, and keeps one lasting ostream per FILE* whose buffer passes completed
 * lines to WriteText. An unfinished line waits for a flush or the buffer's destruction, so flush
 * before closing the FILE*.
 */
#include "platform/console_text.h"

#include <map>
#include <memory>
#include <mutex>
#include <streambuf>

namespace platform {

namespace {

// Holds a line until it ends, so WriteText always gets "\r\n" in one piece.
class LineBuffer : public std::streambuf {
 public:
  explicit LineBuffer(FILE* stream) : stream_(stream) {}
  ~LineBuffer() override { sync(); }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    line_ += traits_type::to_char_type(c);
    if (c == '\n') sync();
    return c;
  }

  std::streamsize xsputn(const char* text, std::streamsize size) override {
    line_.append(text, static_cast<size_t>(size));
    // Everything up to the last line end goes out in one call: "a\nb" writes "a\n" and holds "b".
    const size_t end = line_.rfind('\n');
    if (end != std::string::npos) {
      WriteText(stream_, std::string_view(line_).substr(0, end + 1));
      line_.erase(0, end + 1);
    }
    return size;
  }

  int sync() override {
    if (!line_.empty()) WriteText(stream_, line_);
    line_.clear();
    return 0;
  }

 private:
  FILE* stream_;
  std::string line_;
};

}  // namespace

std::string WithCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (out.empty() || out.back() != '\r')) out += '\r';
    // A CR before LF is dropped here and put back by the LF, so "\r\r\n" also ends as one "\r\n".
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

std::ostream& TextStream(FILE* stream) {
  static std::mutex mutex;
  static std::map<FILE*, std::pair<std::unique_ptr<LineBuffer>, std::unique_ptr<std::ostream>>> streams;
  // Guards only the lookup and creation; writes to the returned stream are not locked.
  std::lock_guard<std::mutex> lock(mutex);
  auto& [buffer, out] = streams[stream];
  if (!out) {
    buffer = std::make_unique<LineBuffer>(stream);
    out = std::make_unique<std::ostream>(buffer.get());
  }
  return *out;
}

}  // namespace platform
