// The regular-expression component as the launcher uses it: a pattern,
// ignore-case and global switches, and a search that yields matches with
// their sub-matches. Linear time on any input (RE2); texts are taken byte for
// byte (Latin-1), so any bytes pass through.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace launcher {

struct RegExpMatch {
  std::string Value;
  size_t FirstIndex = 0;
  // Texts of the parenthesised groups, in the order of their opening
  // parentheses; "" for a group that took no part.
  std::vector<std::string> SubMatches;
};

class RegExp {
 public:
  RegExp();
  ~RegExp();

  void SetPattern(const std::string& pattern);
  void SetIgnoreCase(bool ignore_case);
  void SetGlobal(bool global);

  // Without global, at most one match: the leftmost. Raises
  // RuntimeError for a pattern that does not compile.
  std::vector<RegExpMatch> Execute(const std::string& text);

 private:
  std::string pattern_;
  bool ignore_case_ = false;
  bool global_ = false;
};

}  // namespace launcher
