// The one rule for ignoring case, in file names, the database's text and
// names elsewhere: two characters are equal ignoring case when Unicode's
// simple upper-case mappings take them to the same character, the way Windows
// file systems compare names. Nothing else is ignored: no accents, no
// expansions ("ß" is not "SS"), and a stray byte in UTF-8 text only equals
// itself.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace platform {

// The simple upper-case mapping of c; c itself when it has none. From a
// table generated from Unicode's data (upper_case_table.cc).
char32_t UpperCase(char32_t c);

// Every character equal to c ignoring case, c included: at most four, the
// upper case first and again in the places left over.
std::array<char32_t, 4> CaseVariants(char32_t c);

// UTF-8 texts equal character by character ignoring case. Such texts need
// not be equally long: "ı" (2 bytes) equals "I" (1 byte).
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

// The upper-case letters of UTF-8 text: texts equal ignoring case have the
// same key, so it can key a map.
std::u32string CaseKey(std::string_view text);

}  // namespace platform
