/*
 * Checks the conversions through tables and single expectations, covering rounding, range limits,
 * Null, dates and the text forms of numbers. Failures are compared by error number, which ErrorOf
 * takes from the RuntimeError: 6 for overflow, 13 for a type mismatch and 94 for Null.
 */
#include "launcher/conversions.h"

#include <gtest/gtest.h>

#include "launcher/runtime_error.h"

namespace launcher {
namespace {

// Gives 0 when f returns normally, so 0 in a table means success. Other exception types are not
// caught and fail the test.
int ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const RuntimeError& e) {
    return e.number();
  }
  return 0;
}

// Halves go to the even neighbour on both sides of zero. An empty text is a mismatch, and
// 2147483647.5 overflows because it rounds to 2147483648.
TEST(Conversions, WholeNumbersRoundHalfToEven) {
  struct Case {
    Variant v;
    int32_t want;
    int error;
  } cases[] = {
      {Variant(2.5), 2, 0},          {Variant(3.5), 4, 0},           {Variant(0.5), 0, 0},
      {Variant(-2.5), -2, 0},        {Variant(1.4999), 1, 0},        {Variant(int64_t{2147483647}), 2147483647, 0},
      {Variant(3000000000.0), 0, 6}, {Variant(int64_t{-2147483649}), 0, 6}, {Variant::Null(), 0, 94},
      {Variant::Boolean(true), -1, 0}, {Variant("42"), 42, 0},      {Variant("abc"), 0, 13},
      {Variant(""), 0, 13},          {Variant(2147483647.5), 0, 6},
  };
  for (const Case& c : cases) {
    int32_t got = 0;
    EXPECT_EQ(ErrorOf([&] { got = VariantToLong(c.v); }), c.error);
    // Rows that expect an error carry a want of 0 that means nothing, so it is not compared.
    if (!c.error) {
      EXPECT_EQ(got, c.want);
    }
  }
}

TEST(Conversions, TextAndTruth) {
  EXPECT_EQ(VariantToText(Variant("Zweite Zeile\r\nThird")), "Zweite Zeile\r\nThird");
  EXPECT_EQ(VariantToText(Variant(int64_t{2147483647})), "2147483647");
  // Beyond 32 bits a double still prints as plain digits, without an exponent.
  EXPECT_EQ(VariantToText(Variant(3000000000.0)), "3000000000");
  EXPECT_EQ(VariantToText(Variant(2.5)), "2.5");
  EXPECT_EQ(ErrorOf([] { VariantToText(Variant::Null()); }), 94);
  EXPECT_EQ(VariantToTruth(Variant::Boolean(true)), kTrue);
  EXPECT_EQ(VariantToTruth(Variant(int64_t{5})), kTrue);
  EXPECT_EQ(VariantToTruth(Variant(0.0)), kFalse);
  EXPECT_EQ(ErrorOf([] { VariantToTruth(Variant::Null()); }), 94);
}

TEST(Conversions, SingleColumnsKeepTheirOwnDigits) {
  // As a Double 0.1f would read 0.100000001490116.
  EXPECT_EQ(VariantToText(Variant(0.1f)), "0.1");
  EXPECT_EQ(VariantToText(Variant(1.5f)), "1.5");
  EXPECT_EQ(VariantToLong(Variant(2.5f)), 2);
  EXPECT_EQ(VariantToLong(Variant(3.5f)), 4);
  EXPECT_EQ(VariantToTruth(Variant(0.0f)), kFalse);
  EXPECT_EQ(VariantToTruth(Variant(-1.0f)), kTrue);
  // 3e9 is above 2147483647, so a Single overflows just as a Double does.
  EXPECT_EQ(ErrorOf([] { VariantToLong(Variant(3e9f)); }), 6);
}

TEST(Conversions, DatesReadAsTheDefaultRegionalSettingsShowThem) {
  const struct {
    double serial;
    const char* text;
  } cases[] = {
      {36925.17020833334, "2/3/2001 4:05:06 AM"},
      {36925.0, "2/3/2001"},          // midnight: the date alone
      {0.5, "12:00:00 PM"},           // day 0: the time alone
      {1.0, "12/31/1899"},
      {-1.25, "12/29/1899 6:00:00 AM"},  // before day 0 the time still counts forward
      {2.0 + 0.999999999, "1/2/1900"},  // rounds up to the next midnight
      {11017.75, "2/28/1930 6:00:00 PM"},
  };
  for (const auto& c : cases) EXPECT_EQ(VariantToText(Variant(DateValue{c.serial})), c.text) << c.serial;
  EXPECT_EQ(VariantToLong(Variant(DateValue{36925.5})), 36926);  // half to even
  EXPECT_EQ(VariantToTruth(Variant(DateValue{0})), kFalse);
}

TEST(Conversions, CommandLineNumbers) {
  EXPECT_EQ(TextToLong("-1"), -1);
  EXPECT_EQ(TextToLong("007"), 7);
  EXPECT_EQ(TextToLong("2147483647"), 2147483647);
  EXPECT_EQ(ErrorOf([] { TextToLong("2147483648"); }), 6);
  // Too long for any integer type, yet it parses as a double of about 1e23, so the error is
  // overflow and not a mismatch.
  EXPECT_EQ(ErrorOf([] { TextToLong("99999999999999999999999"); }), 6);
}

TEST(Conversions, SingleAsText) {
  EXPECT_EQ(SingleToText(2.5f), "2.5");
  EXPECT_EQ(SingleToText(3.0f), "3");
  // The same float arithmetic OpenGameDatabase uses for versions: major 2 and minor 12 give 2 +
  // 1.2, shown as "3.2" with no stray digits.
  EXPECT_EQ(SingleToText(static_cast<float>(2.0 + static_cast<float>(12 / 10.0))), "3.2");
  EXPECT_EQ(SingleToText(static_cast<float>(2.0 + static_cast<float>(4 / 10.0))), "2.4");
  EXPECT_EQ(SingleToText(0.1f), "0.1");
}

}  // namespace
}  // namespace launcher
