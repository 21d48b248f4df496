/*
 * Runs a stored pattern over a text with RE2 and collects the matches. The setters only store
 * their values; Execute compiles the pattern anew each time, so a bad pattern is reported there
 * and not by SetPattern.
 */
#include "launcher/components/regexp.h"

#include <re2/re2.h>

#include "launcher/runtime_error.h"

namespace launcher {

RegExp::RegExp() = default;
RegExp::~RegExp() = default;

void RegExp::SetPattern(const std::string& pattern) { pattern_ = pattern; }
void RegExp::SetIgnoreCase(bool ignore_case) { ignore_case_ = ignore_case; }
void RegExp::SetGlobal(bool global) { global_ = global; }

std::vector<RegExpMatch> RegExp::Execute(const std::string& text) {
  RE2::Options options;
  options.set_encoding(RE2::Options::EncodingLatin1);
  options.set_case_sensitive(!ignore_case_);
  options.set_log_errors(false);
  RE2 re(pattern_, options);
  if (!re.ok()) throw RuntimeError(kErrRegExpSyntax);

  const int groups = re.NumberOfCapturingGroups();
  // Slot 0 holds the whole match, slots 1 to groups the parenthesised parts.
  std::vector<re2::StringPiece> found(static_cast<size_t>(groups) + 1);
  std::vector<RegExpMatch> matches;
  size_t pos = 0;
  while (pos <= text.size()) {
    if (!re.Match(text, pos, text.size(), RE2::UNANCHORED, found.data(), static_cast<int>(found.size()))) break;
    RegExpMatch m;
    m.Value = std::string(found[0].data(), found[0].size());
    m.FirstIndex = static_cast<size_t>(found[0].data() - text.data());
    for (int g = 1; g <= groups; ++g) {
      const re2::StringPiece& sp = found[static_cast<size_t>(g)];
      // A null data pointer marks a group that took no part.
      m.SubMatches.push_back(sp.data() ? std::string(sp.data(), sp.size()) : std::string());
    }
    size_t end = m.FirstIndex + m.Value.size();
    matches.push_back(std::move(m));
    if (!global_) break;
    // An empty match moves on by one byte, or the loop would find it forever: "a*" on "baa"
    // matches "" at 0, "aa" at 1 and "" at 3, then pos is 4 and the loop ends.
    pos = end > pos && !found[0].empty() ? end : end + 1;
  }
  return matches;
}

}  // namespace launcher
