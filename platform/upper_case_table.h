// The table behind UpperCase (letter_case.h), generated from Unicode's data
// by scripts/gen-upper-case-table, seen the other way round.
#pragma once

#include <utility>
#include <vector>

namespace platform {

// (code point, its upper case) for every code point that has one, in order.
std::vector<std::pair<char32_t, char32_t>> UpperCaseMappings();

}  // namespace platform
