// Tests of the one rule for ignoring case: letters of every script pair up
// by Unicode's simple upper-case mappings, and nothing else is ignored.
#include "platform/letter_case.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

namespace platform {
namespace {

struct EqualityCase {
  const char* a;
  const char* b;
  bool equal;
};

TEST(LetterCaseTest, EqualsIgnoringCase) {
  const EqualityCase cases[] = {
      {"Alpha.adf", "ALPHA.ADF", true},
      {"", "", true},
      {"ünïcödé.adf", "ÜNÏCÖDÉ.ADF", true},
      {"ÿ", "Ÿ", true},  // the one Latin-1 letter whose capital lies outside it
      {"Łódź", "ŁÓDŹ", true},                 // Latin Extended-A
      {"ǆ", "Ǆ", true},                      // Latin Extended-B, and its title case
      {"ǅ", "ǆ", true},
      {"ẁ", "Ẁ", true},                      // Latin Extended Additional, three bytes
      {"Ελλάδα", "ΕΛΛΆΔΑ", true},             // Greek, and both small sigmas
      {"ς", "σ", true},
      {"игра.adf", "ИГРА.ADF", true},         // Cyrillic
      {"ё", "Ё", true},
      {"ა", "Ა", true},                       // Georgian
      {"ａ", "Ａ", true},                      // fullwidth
      {"\xF0\x90\x90\xA8", "\xF0\x90\x90\x80", true},  // Deseret, four bytes
      // Letters of different length in UTF-8.
      {"ı", "I", true},
      {"ı", "i", true},
      {"ſ", "s", true},
      {"µ", "μ", true},  // the micro sign's capital is the Greek one
      // Letters without a case pair stay apart from everything else.
      {"ß", "ẞ", false},
      {"Straße", "STRASSE", false},
      {"ĸ", "K", false},
      {"\u212A", "k", false},  // the Kelvin sign only has a small letter
      {"日", "日", true},
      {"×", "÷", false},
      {"e", "é", false},
      {"Alph", "Alpha", false},
      // A stray byte only equals itself, never the character it is in Latin-1.
      {"\xDC", "Ü", false},
      {"\xDC", "\xDC", true},
      {"\xDC", "\xFC", false},
      {"\xC1\x81", "a", false},  // an overlong form is not the ASCII letter it spells
  };
  for (const EqualityCase& c : cases) {
    EXPECT_EQ(EqualsIgnoringCase(c.a, c.b), c.equal) << c.a << " vs " << c.b;
    EXPECT_EQ(EqualsIgnoringCase(c.b, c.a), c.equal) << c.b << " vs " << c.a;
    EXPECT_EQ(CaseKey(c.a) == CaseKey(c.b), c.equal) << c.a << " vs " << c.b;
  }
}

TEST(LetterCaseTest, UpperCase) {
  const std::pair<char32_t, char32_t> pairs[] = {
      {U'a', U'A'}, {U'þ', U'Þ'}, {U'ÿ', U'Ÿ'}, {U'ĺ', U'Ĺ'}, {U'ǅ', U'Ǆ'}, {U'ḁ', U'Ḁ'},
      {U'ώ', U'Ώ'}, {U'ς', U'Σ'}, {U'я', U'Я'}, {U'ı', U'I'}, {U'ⓐ', U'Ⓐ'}, {U'𞤢', U'𞤀'},
  };
  for (const auto& [lower, upper] : pairs) {
    EXPECT_EQ(UpperCase(lower), upper) << static_cast<uint32_t>(lower);
    EXPECT_EQ(UpperCase(upper), upper) << static_cast<uint32_t>(upper);
  }
  for (char32_t other : {U'1', U'ß', U'ĸ', U'日', U'\u212A', char32_t{0xDCC3}, char32_t{0x10FFFF}}) {
    EXPECT_EQ(UpperCase(other), other) << static_cast<uint32_t>(other);
  }
}

TEST(LetterCaseTest, CaseVariantsAreEveryCharacterOfTheSameUpperCase) {
  const std::pair<char32_t, std::u32string> cases[] = {
      {U'i', U"Iiı"}, {U'ı', U"Iiı"}, {U'Σ', U"Σςσ"}, {U'ϑ', U"Θθϑ"}, {U'Я', U"Яя"}, {U'1', U"1"}, {U'ß', U"ß"},
  };
  for (const auto& [c, want] : cases) {
    const auto variants = CaseVariants(c);
    std::u32string got(variants.begin(), variants.end());
    std::sort(got.begin(), got.end());
    got.erase(std::unique(got.begin(), got.end()), got.end());
    std::u32string sorted = want;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(got, sorted) << static_cast<uint32_t>(c);
  }
}

}  // namespace
}  // namespace platform
