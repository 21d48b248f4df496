// Fuzzes the LIKE matcher. Input: pattern, a NUL byte, text. Any pattern
// compiles or is refused; matching always finishes; and for patterns without
// classes the answer is the one trying every split of the text gives.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/components/jet/like_pattern.h"
#include "launcher/components/jet/text_compare.h"

namespace {

// Whether text[j..] matches pattern[i..]; memo[i][j] caches the answer.
bool Reference(const std::u32string& p, size_t i, const std::u32string& t, size_t j,
               std::vector<std::vector<signed char>>& memo) {
  signed char& known = memo[i][j];
  if (known >= 0) return known;
  bool result;
  if (i == p.size()) {
    result = j == t.size();
  } else if (p[i] == U'*') {
    result = Reference(p, i + 1, t, j, memo) || (j < t.size() && Reference(p, i, t, j + 1, memo));
  } else if (j == t.size()) {
    result = false;
  } else {
    const char32_t c = t[j];
    const bool one = p[i] == U'?' || (p[i] == U'#' ? c >= U'0' && c <= U'9'
                                                    : launcher::UpperCase(p[i]) == launcher::UpperCase(c));
    result = one && Reference(p, i + 1, t, j + 1, memo);
  }
  known = result;
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\0');
  const std::string_view pattern = input.substr(0, split);
  const std::string_view text = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
  const std::optional<launcher::LikePattern> compiled = launcher::LikePattern::Compile(pattern);
  if (!compiled) return 0;
  const bool matches = compiled->Matches(text);
  if (pattern.find('[') != std::string_view::npos || pattern.size() > 64 || text.size() > 256) return 0;
  const std::u32string p = launcher::DecodeUtf8(pattern);
  const std::u32string t = launcher::DecodeUtf8(text);
  std::vector<std::vector<signed char>> memo(p.size() + 1, std::vector<signed char>(t.size() + 1, -1));
  if (matches != Reference(p, 0, t, 0, memo)) std::abort();
  return 0;
}
