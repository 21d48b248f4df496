// Tests of the database engine's text comparison ignoring case.
#include "launcher/components/jet/text_compare.h"

#include <gtest/gtest.h>

namespace launcher {
namespace {

struct EqualityCase {
  const char* a;
  const char* b;
  bool equal;
};

TEST(TextCompareTest, EqualsIgnoringCase) {
  const EqualityCase cases[] = {
      {"Alpha.adf", "ALPHA.ADF", true},
      {"", "", true},
      {"Ünïcödé.adf", "ÜNÏCÖDÉ.ADF", true},
      {"ünïcödé.adf", "ÜNÏCÖDÉ.ADF", true},
      {"ÿ", "Ÿ", true},             // the one Latin-1 letter whose capital lies outside it
      {"Łódź", "ŁÓDŹ", true},       // Latin Extended-A, both pairings
      {"Straße", "STRASSE", false},  // no expansion of ß
      {"Ελλάδα", "ΕΛΛΆΔΑ", true},
      {"Москва", "МОСКВА", true},
      {"ǆ", "Ǆ", true},  // beyond the scripts the engine once folded itself
      {"ı", "I", true},  // equal, though not equally long in UTF-8
      {"×", "÷", false},            // the two non-letters inside the Latin-1 letter block
      {"Alpha", "Alpha ", false},
      {"Alph", "Alpha", false},
      {"a", "b", false},
      {"e", "é", false},
      // A stray Latin-1 byte is not the character it would be in Latin-1.
      {"\xDC", "Ü", false},
      {"\xDC", "\xDC", true},
      {"\xDC", "\xFC", false},
  };
  for (const EqualityCase& c : cases) {
    EXPECT_EQ(TextEqualsIgnoringCase(c.a, c.b), c.equal) << c.a << " vs " << c.b;
    EXPECT_EQ(TextEqualsIgnoringCase(c.b, c.a), c.equal) << c.b << " vs " << c.a;
  }
}

}  // namespace
}  // namespace launcher
