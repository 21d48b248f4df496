#include "jobrunner/line_reader.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace jobrunner {
namespace {

std::vector<std::string> Lines(std::string_view text) {
  LineReader reader(text);
  std::vector<std::string> lines;
  std::string_view line;
  while (reader.Next(&line)) lines.emplace_back(line);
  return lines;
}

TEST(LineReaderTest, EveryLineEnd) {
  using namespace std::string_literals;
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\r\r\nb", {"a", "", "b"}},  // CR then CR LF: two ends
      {"a\n\rb", {"a", "", "b"}},    // LF CR is not one end
      {"\n\n", {"", ""}},
      {"a\0b\nc"s, {"a\0b"s, "c"}},  // a zero byte is text
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Lines(c.text), c.lines) << testing::PrintToString(c.text);
  }
}

}  // namespace
}  // namespace jobrunner
