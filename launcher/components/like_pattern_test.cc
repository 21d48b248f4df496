// Tests of the LIKE matcher: wildcards, classes and their escapes, case,
// characters beyond ASCII, malformed patterns and running time.
#include "launcher/components/like_pattern.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace launcher {
namespace {

struct MatchCase {
  const char* pattern;
  const char* text;
  bool matches;
};

TEST(LikePatternTest, Matches) {
  const MatchCase cases[] = {
      // The whole text must match.
      {"Alpha.adf", "Alpha.adf", true},
      {"Alpha.adf", "Alpha.adf2", false},
      {"Alpha.adf", "xAlpha.adf", false},
      {"", "", true},
      {"", "a", false},
      // Case of letters does not count, beyond ASCII too.
      {"ALPHA.ADF", "alpha.adf", true},
      {"ünïcödé.*", "Ünïcödé.adf", true},
      // "*" takes any run, the empty one included.
      {"*", "", true},
      {"*", "anything", true},
      {"*\\Beta.adf", "Disks\\Beta.adf", true},
      {"*\\Beta.adf", "Beta.adf", false},
      {"*\\Deep.d64", "A\\B\\C\\Deep.d64", true},
      {"Gamma.*", "Gamma.adf", true},
      {"Gamma.*", "Gamma", false},
      {"a*b*c", "abc", true},
      {"a*b*c", "aXXbYYc", true},
      {"a*b*c", "aXXbYY", false},
      {"**a**", "xax", true},
      {"*a", "banana", true},
      {"*an*an*", "banana", true},
      {"*na*na*na", "banana", false},
      // "?" is one character, not one byte.
      {"???.adf", "Dup.adf", true},
      {"??.adf", "Dup.adf", false},
      {"?", "é", true},
      {"?", "日", true},
      {"??", "é", false},
      // "#" is one digit.
      {"G#####", "G12345", true},
      {"G#####", "G1234x", false},
      {"#", "", false},
      // Classes: ranges, several members, negation, case.
      {"[a-c]", "b", true},
      {"[a-c]", "B", true},
      {"[A-C]", "b", true},
      {"[a-c]", "d", false},
      {"[ace]x", "ex", true},
      {"[!a]", "b", true},
      {"[!a]", "a", false},
      {"[!a]", "A", false},
      {"[!a-c]", "d", true},
      {"[!a-c]", "", false},
      {"[à-ÿ]", "Ü", true},
      {"[a-]", "-", true},
      {"[-a]", "-", true},
      // A lone character in brackets stands for itself.
      {"Game[[]1][#]2.adf", "Game[1]#2.adf", true},
      {"Game[[]1][#]2.adf", "Game[1]72.adf", false},
      {"Turrican (1990)(Factor 5)[[]!].adf", "Turrican (1990)(Factor 5)[!].adf", true},
      {"[*]", "*", true},
      {"[*]", "x", false},
      {"[?]", "?", true},
      {"[?]", "x", false},
      {"[!]", "!", true},
      {"[!]", "x", false},
      {"[!!]", "!", false},
      {"[!!]", "x", true},
      {"a]b", "a]b", true},
      // "[]" stands for nothing.
      {"a[]b", "ab", true},
      {"[]", "", true},
      // A stray byte only matches itself.
      {"?", "\xFC", true},
      {"\xFC", "\xFC", true},
      {"\xFC", "ü", false},
  };
  for (const MatchCase& c : cases) {
    std::optional<LikePattern> pattern = LikePattern::Compile(c.pattern);
    ASSERT_TRUE(pattern) << c.pattern;
    EXPECT_EQ(pattern->Matches(c.text), c.matches) << c.pattern << " on " << c.text;
  }
}

TEST(LikePatternTest, RefusesMalformedPatterns) {
  for (const char* bad : {"[", "abc[de", "[a-c", "[c-a]", "x[!z-a]y"}) {
    EXPECT_FALSE(LikePattern::Compile(bad)) << bad;
  }
}

TEST(LikePatternTest, HostilePatternsFinishQuickly) {
  const std::string text(100000, 'a');
  const auto start = std::chrono::steady_clock::now();
  for (const char* hostile :
       {"*a*a*a*a*a*a*a*a*a*a*a*a*b", "*?*?*?*?*?*?*?*?*?*?*?*?*b", "*[a]*[a]*[a]*[a]*[a]*[!a]"}) {
    std::optional<LikePattern> pattern = LikePattern::Compile(hostile);
    ASSERT_TRUE(pattern);
    EXPECT_FALSE(pattern->Matches(text)) << hostile;
  }
  EXPECT_TRUE(LikePattern::Compile("*a*a*a*a*a*a*a*a*a*a*a*a*a")->Matches(text));
  // A backtracking matcher would not finish here; the bound leaves room for
  // sanitizer builds.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

}  // namespace
}  // namespace launcher
