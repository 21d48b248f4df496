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

#include "launcher/components/jet/text_compare.h"

namespace launcher {

class LikePattern {
 public:
  // nullopt for a malformed pattern: an unclosed "[" or a descending range.
  static std::optional<LikePattern> Compile(std::string_view pattern);

  bool Matches(std::string_view text) const;

  // False for most texts Matches() refuses, at a glance: too short, or not
  // beginning or ending with the first ASCII character it must begin or end
  // with. Meant to be inlined into loops over many texts.
  bool MayMatch(std::string_view text) const {
    if (text.size() < affix_bytes_) return false;
    if (!suffix_.empty() && AsciiUpper(text[text.size() - suffix_.size()]) != suffix_[0]) return false;
    return prefix_.empty() || AsciiUpper(text[0]) == prefix_[0];
  }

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
  size_t affix_bytes_ = 0;  // the longer of prefix and suffix
};

}  // namespace launcher
