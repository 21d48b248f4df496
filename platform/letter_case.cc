#include "platform/letter_case.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/upper_case_table.h"
#include "platform/utf8_code_points.h"

namespace platform {

namespace {

// (upper case, character) for every character that has an upper case, in
// order: the table the other way round, built once.
const std::vector<std::pair<char32_t, char32_t>>& LettersByUpperCase() {
  static const std::vector<std::pair<char32_t, char32_t>> letters = [] {
    std::vector<std::pair<char32_t, char32_t>> out;
    for (const auto& [c, upper] : UpperCaseMappings()) out.emplace_back(upper, c);
    std::sort(out.begin(), out.end());
    return out;
  }();
  return letters;
}

}  // namespace

std::array<char32_t, 4> CaseVariants(char32_t c) {
  const char32_t upper = UpperCase(c);
  // No upper case is itself mapped further, so the upper case is a variant;
  // the table's generator checks that at most three letters share one.
  std::array<char32_t, 4> variants;
  variants.fill(upper);
  const auto& letters = LettersByUpperCase();
  auto it = std::lower_bound(letters.begin(), letters.end(), std::pair<char32_t, char32_t>(upper, 0));
  for (size_t n = 1; n < variants.size() && it != letters.end() && it->first == upper; ++it, ++n) {
    variants[n] = it->second;
  }
  return variants;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (UpperCase(NextCodePoint(a, i)) != UpperCase(NextCodePoint(b, j))) return false;
  }
  return i == a.size() && j == b.size();
}

std::u32string CaseKey(std::string_view text) {
  std::u32string key;
  key.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) key.push_back(UpperCase(NextCodePoint(text, i)));
  return key;
}

}  // namespace platform
