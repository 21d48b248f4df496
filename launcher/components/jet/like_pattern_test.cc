// Tests of the LIKE matcher: wildcards, classes and their escapes, case,
// characters beyond ASCII, malformed patterns and running time.
#include "launcher/components/jet/like_pattern.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "launcher/components/jet/text_compare.h"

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
      {"ǆ*", "Ǆ", true},
      {"[ǆ]", "ǅ", true},  // a class holds every case of its members
      {"[a-z]", "ı", true},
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

// Many stars against a long text: a backtracking matcher would not finish
// (the test's time limit catches that). Each pattern ends in a way no quick
// check of the text's ends or middle can settle, so the matcher itself runs.
TEST(LikePatternTest, HostilePatternsFinish) {
  const std::string text(100000, 'a');
  for (const char* hostile : {"*a*a*a*a*a*a*a*a*a*a*a*a*\u00e9", "*?*?*?*?*?*?*?*?*?*?*?*?*[b]",
                              "*[a]*[a]*[a]*[a]*[a]*[!a]"}) {
    std::optional<LikePattern> pattern = LikePattern::Compile(hostile);
    ASSERT_TRUE(pattern);
    EXPECT_FALSE(pattern->Matches(text)) << hostile;
  }
  EXPECT_TRUE(LikePattern::Compile("*a*a*a*a*a*a*a*a*a*a*a*a*a")->Matches(text));
}

// Texts are turned away early by the ASCII characters a pattern begins and
// ends with or holds between stars; those checks must never turn away a text
// that matches.
TEST(LikePatternTest, QuickChecksAgreeWithMatching) {
  const MatchCase cases[] = {
      {"*\\Haystack.adf", "Sub\\HAYSTACK.ADF", true},
      {"*\\Haystack.adf", "Haystack.adf", false},
      {"*\\Haystack.adf", "Sub\\Haystack.adf\xFC", false},
      {"Haystack.*", "haystack.", true},
      {"Haystack.*", "Haystack", false},
      {"*\\Haystack.*", "A\\B\\haystack.zip", true},
      {"*\\Haystack.*", "Haystack.zip", false},
      {"*\\Haystack.*", "\\Haystack", false},
      {"*bc", "c", false},
      {"ab*", "AB", true},
      {"abc", "ABC", true},
      {"abc", "ABCD", false},
      {"*x", "\xC3x", true},     // a stray byte right before the end
      {"x*", "x\xC3", true},
      {"*caf\u00e9", "Caf\u00c9", true},  // the last character is not ASCII
      {"*ab*", "xaXbx", false},
      {"*ab*", "xABx", true},
      {"?b", "\u00e9b", true},   // one character, two bytes
      {"[a]bc", "abc", true},
      // "i" and "s" equal the non-ASCII "ı" and "ſ".
      {"Dis*", "dıſk", true},
      {"*dis", "Dıſ", true},
      {"*is*", "xıſx", true},
  };
  for (const MatchCase& c : cases) {
    std::optional<LikePattern> pattern = LikePattern::Compile(c.pattern);
    ASSERT_TRUE(pattern) << c.pattern;
    EXPECT_EQ(pattern->Matches(c.text), c.matches) << c.pattern << " on " << c.text;
  }
}

// The matcher spelled out: every way to split the text is tried.
bool ReferenceMatches(const std::u32string& p, size_t i, const std::u32string& t, size_t j) {
  if (i == p.size()) return j == t.size();
  if (p[i] == U'*') {
    for (size_t k = j; k <= t.size(); ++k) {
      if (ReferenceMatches(p, i + 1, t, k)) return true;
    }
    return false;
  }
  if (j == t.size()) return false;
  const char32_t c = t[j];
  size_t next = i + 1;
  bool ok;
  if (p[i] == U'?') {
    ok = true;
  } else if (p[i] == U'#') {
    ok = c >= U'0' && c <= U'9';
  } else if (p[i] == U'[') {
    // The patterns below use [xy] and [!xy] with plain members only.
    const size_t close = p.find(U']', i + 1);
    std::u32string members = p.substr(i + 1, close - i - 1);
    const bool negated = members.size() > 1 && members[0] == U'!';
    if (negated) members.erase(0, 1);
    bool inside = false;
    for (char32_t m : members) inside = inside || UpperCase(m) == UpperCase(c);
    ok = inside != negated;
    next = close + 1;
  } else {
    ok = UpperCase(p[i]) == UpperCase(c);
  }
  return ok && ReferenceMatches(p, next, t, j + 1);
}

TEST(LikePatternTest, AgreesWithTryingEverySplit) {
  std::mt19937 random(11);
  const std::vector<std::string> text_pieces = {"a", "A", "b", "\\", ".", "1", "\u00e9", "\u00c9", "\xFC", "x"};
  const std::vector<std::string> pattern_pieces = {"a", "B", "\\", ".", "\u00e9", "*", "*", "?", "#", "[ab]", "[!a]", "x"};
  for (int round = 0; round < 20000; ++round) {
    std::string pattern, text;
    for (size_t n = random() % 7; n > 0; --n) pattern += pattern_pieces[random() % pattern_pieces.size()];
    for (size_t n = random() % 9; n > 0; --n) text += text_pieces[random() % text_pieces.size()];
    const std::optional<LikePattern> compiled = LikePattern::Compile(pattern);
    ASSERT_TRUE(compiled) << pattern;
    ASSERT_EQ(compiled->Matches(text), ReferenceMatches(DecodeUtf8(pattern), 0, DecodeUtf8(text), 0))
        << pattern << " on " << text;
  }
}

}  // namespace
}  // namespace launcher
