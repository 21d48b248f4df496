// The launcher's conversion rules for values from the command line, the ini
// files and the database: banker's rounding, Null is an error, overflow is an
// error. Failures raise RuntimeError (6, 13, 94).
#pragma once

#include <cstdint>
#include <string>

#include "launcher/components/jet/variant.h"
#include "platform/truth.h"

namespace launcher {

using platform::kFalse;
using platform::kTrue;
using platform::ToTruth;
using platform::Truth;
using platform::TruthText;

// A column value as text: texts unchanged, numbers in decimal.
std::string VariantToText(const Variant& v);
// A column value as a 32-bit whole number, a half going to the even neighbour.
int32_t VariantToLong(const Variant& v);
// A column value as a truth value: zero false, any other number true.
Truth VariantToTruth(const Variant& v);

// A text read as a number and brought to a 32-bit whole number (command-line
// digits, "-1", a game ID); a text that is no number is a type mismatch.
int32_t TextToLong(const std::string& text);

// The decimal number a text begins with, blanks skipped; 0 when there is none.
double LeadingNumber(const std::string& text);

// A double brought to 32 bits, a half to the even neighbour; overflow raises 6.
int32_t RoundToLong(double value);

// A single-precision number as text: shortest form of at most seven
// significant digits, with the decimal separator of the user's settings.
std::string SingleToText(float value);

}  // namespace launcher
