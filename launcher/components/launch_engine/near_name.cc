/*
 * Tells whether two names differ by a small slip, by folding both and counting the edits between
 * them.
 */
#include "launcher/components/launch_engine/near_name.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/letter_case.h"
#include "platform/private_profile.h"

namespace launcher {

namespace {

std::string Folded(std::string_view name) {
  std::string out;
  for (char c : name) {
    // "Emulator 0" and "Emulator0" fold to the same text, at distance 0.
    if (c == ' ' || c == '\t' || c == '_' || c == '-') continue;
    out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  }
  return out;
}

// Keeps one row of the edit table: row[j] is the distance from the first i letters of `a` to the
// first j of `b`. `diagonal` saves the previous row's value before it is overwritten. "progam" to
// "program" gives 1.
size_t EditDistance(const std::string& a, const std::string& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

bool NearlyMatches(std::string_view written, std::string_view wanted) {
  if (platform::EqualsIgnoringCase(written, wanted)) return false;
  const std::string a = Folded(written), b = Folded(wanted);
  // Names in ini files are short; a long line cannot be near and is not worth the table.
  if (a.size() > b.size() + 2 || b.size() > a.size() + 2) return false;
  return EditDistance(a, b) <= 2;
}

}  // namespace launcher
