// The LIKE operator of the database engine: "*" any run of characters, "?"
// one character, "#" one digit, "[...]" one character of a class with ranges
// ("[a-z]"), "[!...]" one character outside it; a lone character in brackets
// stands for itself ("[*]", "[[]", "[!]"), and "[]" for nothing. Letters match
// ignoring case and the whole text must match. Works on UTF-8 characters, in
// time proportional to text length times pattern length at worst.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace launcher {

class LikePattern {
 public:
  // nullopt for a malformed pattern: an unclosed "[" or a descending range.
  static std::optional<LikePattern> Compile(std::string_view pattern);

  bool Matches(std::string_view text) const;

 private:
  enum class Kind { kChar, kAnyChar, kDigit, kAnyRun, kClass };
  struct Token {
    Kind kind = Kind::kChar;
    char32_t ch = 0;  // upper case, for kChar
    bool negated = false;
    std::vector<std::pair<char32_t, char32_t>> ranges;  // for kClass
  };

  static bool MatchesOne(const Token& token, char32_t c);
  bool MatchesAffixes(std::string_view text) const;

  std::vector<Token> tokens_;
  // ASCII characters, upper case, that the text must begin with, end with
  // and hold somewhere: cheap to check first, and most texts fail there.
  std::string prefix_;
  std::string suffix_;
  std::string infix_;
};

}  // namespace launcher
