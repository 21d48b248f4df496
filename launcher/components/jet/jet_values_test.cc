// Tests of the text forms of Replication IDs and Numeric values.
#include "launcher/components/jet/jet_values.h"

#include <gtest/gtest.h>

#include <string>

namespace launcher {
namespace {

// Lays out the 17 stored bytes: the sign, then four words from the most significant down, each low
// byte first. The top word stays 0, since the magnitude has 96 bits.
std::string Numeric(bool negative, uint32_t high, uint32_t middle, uint32_t low, unsigned scale) {
  unsigned char bytes[17] = {static_cast<unsigned char>(negative ? 0x80 : 0)};
  const uint32_t words[4] = {0, high, middle, low};
  for (int w = 0; w < 4; ++w) {
    for (int b = 0; b < 4; ++b) bytes[1 + 4 * w + b] = static_cast<unsigned char>(words[w] >> (8 * b));
  }
  return JetNumericText(bytes, scale);
}

TEST(JetValuesTest, NumericText) {
  // A 1 in the middle word is worth 2^32, which shows that remainders carry from word to word. The
  // value 5 at scale 3 needs zeros put in front, while 100 at scale 2 loses its whole fraction,
  // the point included.
  const struct {
    bool negative;
    uint32_t high, middle, low;
    unsigned scale;
    const char* want;
  } cases[] = {
      {false, 0, 0, 0, 0, "0"},
      {true, 0, 0, 0, 2, "0"},  // no negative zero
      {false, 0, 0, 12345, 2, "123.45"},
      {true, 0, 0, 12345, 2, "-123.45"},
      {false, 0, 0, 1500, 3, "1.5"},  // trailing zeros dropped
      {false, 0, 0, 5, 3, "0.005"},
      {false, 0, 0, 100, 2, "1"},
      {false, 0, 1, 0, 0, "4294967296"},
      // 2^96 - 1: every word in play.
      {false, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0, "79228162514264337593543950335"},
      {false, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 28, "7.9228162514264337593543950335"},
      {false, 0, 0, 7, 200, "0.0000000000000000000000000007"},  // a scale past 28 is capped
  };
  for (const auto& c : cases) {
    // The expected text is unique enough to name the failing case.
    EXPECT_EQ(Numeric(c.negative, c.high, c.middle, c.low, c.scale), c.want) << c.want;
  }
}

TEST(JetValuesTest, GuidText) {
  // Stored as 67 45 23 01, AB 89 and EF CD, the first three groups are each reversed on their own;
  // the other eight bytes must come out as they stand.
  const unsigned char bytes[16] = {0x67, 0x45, 0x23, 0x01, 0xAB, 0x89, 0xEF, 0xCD,
                                   0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
  EXPECT_EQ(JetGuidText(bytes), "{guid {01234567-89AB-CDEF-0123-456789ABCDEF}}");
}

}  // namespace
}  // namespace launcher
