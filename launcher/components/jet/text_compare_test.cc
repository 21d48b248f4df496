// Tests of text comparison ignoring case and of UTF-8 decoding.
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

TEST(TextCompareTest, DecodesUtf8AndKeepsStrayBytesApart) {
  EXPECT_EQ(DecodeUtf8("aÜ日😀"), (std::u32string{U'a', U'Ü', U'日', U'😀'}));
  // Truncated, overlong and surrogate forms are bytes of their own.
  EXPECT_EQ(DecodeUtf8("\xC3"), (std::u32string{0xDCC3}));
  EXPECT_EQ(DecodeUtf8("\xC0\xAF"), (std::u32string{0xDCC0, 0xDCAF}));
  EXPECT_EQ(DecodeUtf8("\xED\xA0\x80"), (std::u32string{0xDCED, 0xDCA0, 0xDC80}));
  EXPECT_EQ(DecodeUtf8("\xF4\x90\x80\x80"), (std::u32string{0xDCF4, 0xDC90, 0xDC80, 0xDC80}));
  EXPECT_EQ(DecodeUtf8("\xE6\x97x"), (std::u32string{0xDCE6, 0xDC97, U'x'}));
}

TEST(TextCompareTest, CaseMappingIsItsOwnInverseOnLetterPairs) {
  const std::pair<char32_t, char32_t> pairs[] = {
      {U'A', U'a'}, {U'Z', U'z'}, {U'À', U'à'}, {U'Þ', U'þ'}, {U'Ÿ', U'ÿ'}, {U'Ā', U'ā'}, {U'Ĺ', U'ĺ'},
      {U'Ž', U'ž'}, {U'Ŷ', U'ŷ'}, {U'Σ', U'σ'}, {U'Ώ', U'ώ'}, {U'Я', U'я'}, {U'Ё', U'ё'},
  };
  for (const auto& [upper, lower] : pairs) {
    EXPECT_EQ(ToLowerCase(upper), lower) << static_cast<uint32_t>(upper);
    EXPECT_EQ(ToUpperCase(lower), upper) << static_cast<uint32_t>(lower);
    EXPECT_EQ(ToLowerCase(lower), lower) << static_cast<uint32_t>(lower);
    EXPECT_EQ(ToUpperCase(upper), upper) << static_cast<uint32_t>(upper);
  }
  for (char32_t other : {U'1', U'ß', U'×', U'÷', U'ĸ', U'日', char32_t{0xDCC3}}) {
    EXPECT_EQ(ToLowerCase(other), other) << static_cast<uint32_t>(other);
    EXPECT_EQ(ToUpperCase(other), other) << static_cast<uint32_t>(other);
  }
}

size_t Utf8Length(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

// Comparison first compares lengths, which is only right while every case
// pair is equally long in UTF-8.
TEST(TextCompareTest, CaseMappingKeepsUtf8Length) {
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    ASSERT_EQ(Utf8Length(ToLowerCase(c)), Utf8Length(c)) << static_cast<uint32_t>(c);
    ASSERT_EQ(Utf8Length(ToUpperCase(c)), Utf8Length(c)) << static_cast<uint32_t>(c);
  }
}

}  // namespace
}  // namespace launcher
