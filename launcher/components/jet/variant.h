// A column value as the database engine hands it over: empty, Null, a Yes/No
// truth value (-1/0), a whole number, a floating-point number (Single kept
// apart from Double: it reads as text with its own seven digits), a date or
// a text.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace launcher {

struct NullValue {
  bool operator==(const NullValue&) const = default;
};

// Yes/No columns: -1 true, 0 false.
struct BooleanValue {
  int16_t value = 0;
  bool operator==(const BooleanValue&) const = default;
};

// Date/Time columns: days since 1899-12-30, the time of day as the fraction.
struct DateValue {
  double serial = 0;
  bool operator==(const DateValue&) const = default;
};

class Variant {
 public:
  using Storage = std::variant<std::monostate, NullValue, BooleanValue, int64_t, double, std::string, float, DateValue>;

  Variant() = default;
  Variant(NullValue v) : value_(v) {}
  Variant(BooleanValue v) : value_(v) {}
  Variant(int64_t v) : value_(v) {}
  Variant(int32_t v) : value_(static_cast<int64_t>(v)) {}
  Variant(double v) : value_(v) {}
  Variant(float v) : value_(v) {}
  Variant(DateValue v) : value_(v) {}
  Variant(std::string v) : value_(std::move(v)) {}
  Variant(const char* v) : value_(std::string(v)) {}

  static Variant Null() { return Variant(NullValue{}); }
  static Variant Boolean(bool b) { return Variant(BooleanValue{static_cast<int16_t>(b ? -1 : 0)}); }

  bool IsEmpty() const { return std::holds_alternative<std::monostate>(value_); }
  bool IsNull() const { return std::holds_alternative<NullValue>(value_); }
  bool IsBoolean() const { return std::holds_alternative<BooleanValue>(value_); }
  bool IsInteger() const { return std::holds_alternative<int64_t>(value_); }
  bool IsDouble() const { return std::holds_alternative<double>(value_); }
  bool IsText() const { return std::holds_alternative<std::string>(value_); }
  bool IsSingle() const { return std::holds_alternative<float>(value_); }
  bool IsDate() const { return std::holds_alternative<DateValue>(value_); }

  int16_t AsBoolean() const { return std::get<BooleanValue>(value_).value; }
  int64_t AsInteger() const { return std::get<int64_t>(value_); }
  double AsDouble() const { return std::get<double>(value_); }
  const std::string& AsText() const { return std::get<std::string>(value_); }
  float AsSingle() const { return std::get<float>(value_); }
  double AsDate() const { return std::get<DateValue>(value_).serial; }

  const Storage& storage() const { return value_; }
  bool operator==(const Variant&) const = default;

 private:
  Storage value_;
};

}  // namespace launcher
