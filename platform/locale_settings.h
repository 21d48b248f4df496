// The user's regional settings that show in numbers written for people.
#pragma once

#include <string>

namespace platform {

// The decimal separator of the user's locale (LC_NUMERIC/LANG; the regional
// settings on Windows), "." by default.
const std::string& DecimalSeparator();

// `number`, written with ".", with the user's decimal separator instead.
std::string WithDecimalSeparator(const std::string& number);

}  // namespace platform
