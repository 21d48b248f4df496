/*
 * Converts Variants, texts and numbers into one another and raises a RuntimeError where a value
 * does not fit. The Variant functions test for Null first and then pick a path by the stored type:
 * fractional values and dates go through RoundToLong, texts through ParseWholeNumber, which
 * accepts nothing but a complete number. LeadingNumber is the lenient counterpart that stops at
 * the first character it cannot use.
 */
#include "launcher/conversions.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "launcher/runtime_error.h"
#include "platform/locale_settings.h"

namespace launcher {

namespace {

[[noreturn]] void Overflow() { throw RuntimeError(kErrOverflow); }
[[noreturn]] void TypeMismatch() { throw RuntimeError(kErrTypeMismatch); }
[[noreturn]] void InvalidNull() { throw RuntimeError(kErrInvalidUseOfNull); }

// Whole numbers below 1e15 are printed in full, since the loop further down would turn 10 into
// "1e+01".
std::string DoubleToText(double d) {
  if (d == std::floor(d) && std::fabs(d) < 1e15) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", d);
    return buf;
  }
  char buf[40];
  // Takes the fewest digits that read back as the same double: 2.5 fails as "2" and ends as "2.5".
  // When no try matches, the 15-digit text stays.
  for (int precision = 1; precision <= 15; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*g", precision, d);
    if (std::strtod(buf, nullptr) == d) break;
  }
  return platform::WithDecimalSeparator(buf);
}

// A date as the default regional settings show it: "2/3/2001 4:05:06 AM",
// the date alone at midnight and the time alone on day 0.
std::string DateToText(double serial) {
  // Not-a-number needs the isfinite test because it passes a comparison with a limit; the limit
  // keeps the casts to long in range.
  if (!std::isfinite(serial) || std::fabs(serial) > 3e6) Overflow();
  double day = std::trunc(serial);
  // The fraction counts forward from the day even for negative serials: -1.25 is day -1 plus 21600
  // seconds, 6 AM.
  long seconds = std::lround(std::fabs(serial - day) * 86400.0);
  // Rounding can reach a full day: 2.999999999 gives 86400 seconds and becomes day 3 at midnight.
  // Negative days step away from zero.
  if (seconds >= 86400) {
    seconds -= 86400;
    day += serial < 0 ? -1 : 1;
  }
  // Civil date of a day count from 1970-01-01.
  const long z = static_cast<long>(day) - 25569 + 719468;
  // Subtracting 146096 first makes the truncating division round down for negative counts. Serial
  // 36925 gives z 730824, era 5 and doe 339, which ends as 2/3/2001.
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months count from March as 0, so a leap day ends the year; January and February therefore add
  // one to y below.
  const long mp = (5 * doy + 2) / 153;
  const long d = doy - (153 * mp + 2) / 5 + 1;
  const long m = mp < 10 ? mp + 3 : mp - 9;
  const long y = yoe + era * 400 + (m <= 2);
  char date[80], time[80];
  std::snprintf(date, sizeof date, "%ld/%ld/%ld", m, d, y);
  const long h = seconds / 3600;
  std::snprintf(time, sizeof time, "%ld:%02ld:%02ld %s", h % 12 == 0 ? 12 : h % 12, seconds / 60 % 60, seconds % 60,
                h < 12 ? "AM" : "PM");
  // Tested before the midnight case, so serial 0 shows as "12:00:00 AM" and not as a date.
  if (day == 0) return time;
  if (seconds == 0) return date;
  return std::string(date) + " " + time;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The whole text as a number (blanks around it allowed); false when it is none.
bool ParseWholeNumber(const std::string& text, double* out) {
  size_t b = 0, e = text.size();
  while (b < e && IsBlank(text[b])) ++b;
  while (e > b && IsBlank(text[e - 1])) --e;
  if (b == e) return false;
  std::string s = text.substr(b, e - b);
  // Keeps out forms strtod would accept, such as "inf", "nan" and "0x10".
  for (char c : s) {
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E')) {
      return false;
    }
  }
  char* end = nullptr;
  *out = std::strtod(s.c_str(), &end);
  // Leftover characters mean no number: "1-2" passes the character check but strtod stops after
  // the 1.
  return end == s.c_str() + s.size();
}

}  // namespace

int32_t RoundToLong(double value) {
  // Not-a-number would slip through both range comparisons and make the cast undefined.
  if (std::isnan(value)) Overflow();
  double r = std::nearbyint(value);  // default rounding mode: half to even
  // Checked after rounding: 2147483647.4 still fits, while 2147483647.5 rounds to 2147483648 and
  // overflows.
  if (r < -2147483648.0 || r > 2147483647.0) Overflow();
  return static_cast<int32_t>(r);
}

std::string VariantToText(const Variant& v) {
  if (v.IsNull()) InvalidNull();
  if (v.IsEmpty()) return "";
  if (v.IsText()) return v.AsText();
  if (v.IsInteger()) return std::to_string(v.AsInteger());
  if (v.IsBoolean()) return v.AsBoolean() ? "True" : "False";
  if (v.IsSingle()) return SingleToText(v.AsSingle());
  if (v.IsDate()) return DateToText(v.AsDate());
  return DoubleToText(v.AsDouble());
}

int32_t VariantToLong(const Variant& v) {
  if (v.IsNull()) InvalidNull();
  if (v.IsEmpty()) return 0;
  // A true Boolean comes out as -1, not 1.
  if (v.IsBoolean()) return v.AsBoolean();
  if (v.IsInteger()) {
    int64_t i = v.AsInteger();
    if (i < INT32_MIN || i > INT32_MAX) Overflow();
    return static_cast<int32_t>(i);
  }
  if (v.IsDouble()) return RoundToLong(v.AsDouble());
  if (v.IsSingle()) return RoundToLong(v.AsSingle());
  if (v.IsDate()) return RoundToLong(v.AsDate());
  return TextToLong(v.AsText());
}

Truth VariantToTruth(const Variant& v) {
  if (v.IsNull()) InvalidNull();
  if (v.IsEmpty()) return kFalse;
  if (v.IsBoolean()) return v.AsBoolean() ? kTrue : kFalse;
  if (v.IsInteger()) return ToTruth(v.AsInteger() != 0);
  if (v.IsDouble()) return ToTruth(v.AsDouble() != 0);
  if (v.IsSingle()) return ToTruth(v.AsSingle() != 0);
  if (v.IsDate()) return ToTruth(v.AsDate() != 0);
  const std::string& t = v.AsText();
  // Only these three spellings count; "tRUE" goes on to the number parser and raises a type
  // mismatch.
  if (t == "True" || t == "true" || t == "TRUE") return kTrue;
  if (t == "False" || t == "false" || t == "FALSE") return kFalse;
  double d;
  if (!ParseWholeNumber(t, &d)) TypeMismatch();
  return ToTruth(d != 0);
}

int32_t TextToLong(const std::string& text) {
  double d;
  if (!ParseWholeNumber(text, &d)) TypeMismatch();
  return RoundToLong(d);
}

// Collects sign, digits and one point into a clean string for strtod: "1 2.5.3" gives 12.5, ending
// at the second point.
double LeadingNumber(const std::string& text) {
  // Blanks are skipped wherever they stand, as the classic Val() does.
  std::string digits;
  size_t i = 0;
  auto skip = [&] {
    while (i < text.size() && IsBlank(text[i])) ++i;
  };
  skip();
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) digits.push_back(text[i++]);
  bool any = false, point = false;
  while (true) {
    skip();
    if (i >= text.size()) break;
    char c = text[i];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      any = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
    digits.push_back(c);
    ++i;
  }
  // A lone sign or point is no number.
  if (!any) return 0;
  skip();
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::string exponent = "e";
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '-' || text[j] == '+')) exponent.push_back(text[j++]);
    size_t start = exponent.size();
    while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])) && exponent.size() < 8) {
      exponent.push_back(text[j++]);
    }
    // An "e" without digits after it is dropped, so "5e" reads as 5. Blanks may stand before the
    // "e" but not after it.
    if (exponent.size() > start) digits += exponent;
  }
  return std::strtod(digits.c_str(), nullptr);
}

std::string SingleToText(float value) {
  char buf[40];
  for (int precision = 1; precision <= 7; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*g", precision, static_cast<double>(value));
    // Compared as float, since the double nearest to 0.1 differs from 0.1f and would never match.
    if (std::strtof(buf, nullptr) == value) break;
  }
  return platform::WithDecimalSeparator(buf);
}

}  // namespace launcher
