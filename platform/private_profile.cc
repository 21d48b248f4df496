/*
 * Parses ini text in one pass into a list of sections in file order, plus an index from a section
 * name's case key to its place in that list. Lookups trim the names they are given and build the
 * same case keys, then go through the index to the section's values. ProfileValue parses the whole
 * text for a single lookup, so repeated lookups are cheaper on one Profile.
 */
#include "platform/private_profile.h"

#include "platform/ansi_text.h"
#include "platform/letter_case.h"
#include "platform/trim.h"
#include "platform/utf16_file_text.h"

namespace platform {

Profile::Profile(std::string_view content) {
  Section* current = nullptr;
  std::string converted;
  content = WithoutByteOrderMark(content, converted);
  std::string decoded;
  size_t pos = 0;
  while (pos < content.size()) {
    size_t end = content.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = content.size();
    std::string_view line = Trim(TextFromFile(content.substr(pos, end - pos), decoded));
    // For "\r\n" the search stops at "\r", and the "\n" then yields an empty line that is skipped.
    // A lone "\r" ends a line too.
    pos = end + 1;
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      size_t close = line.find(']');
      // Without a "]" the rest of the line is the name, so "[Games" opens Games.
      std::string_view name = Trim(line.substr(1, close == std::string_view::npos ? line.npos : close - 1));
      // Only the first section of a name counts.
      auto [it, inserted] = index_.try_emplace(CaseKey(name), sections_.size());
      // A repeated section leaves this null, so its pairs are dropped until the next new header.
      // It is set again after every emplace_back, which may move the sections.
      current = nullptr;
      if (inserted) current = &sections_.emplace_back(Section{std::string(name), {}, {}});
      continue;
    }
    if (!current) continue;
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    std::string_view value = Trim(line.substr(eq + 1));
    // The size check keeps a lone quote from counting as a pair. Blanks inside the quotes survive
    // because trimming came first.
    if (value.size() >= 2 && ((value.front() == '"' && value.back() == '"') ||
                              (value.front() == '\'' && value.back() == '\''))) {
      value = value.substr(1, value.size() - 2);
    }
    std::string_view key = Trim(line.substr(0, eq));
    // A key is listed only when its value was stored, so keys and values hold the same names.
    if (current->values.try_emplace(CaseKey(key), value).second) current->keys.emplace_back(key);
  }
}

std::optional<std::string> Profile::Value(std::string_view section, std::string_view key) const {
  auto s = index_.find(CaseKey(Trim(section)));
  if (s == index_.end()) return std::nullopt;
  const auto& values = sections_[s->second].values;
  auto k = values.find(CaseKey(Trim(key)));
  if (k == values.end()) return std::nullopt;
  return k->second;
}

std::vector<std::string> Profile::Sections() const {
  std::vector<std::string> names;
  for (const Section& section : sections_) names.push_back(section.name);
  return names;
}

std::vector<std::string> Profile::Keys(std::string_view section) const {
  auto s = index_.find(CaseKey(Trim(section)));
  return s == index_.end() ? std::vector<std::string>{} : sections_[s->second].keys;
}

std::optional<std::string> ProfileValue(std::string_view content, std::string_view section,
                                        std::string_view key) {
  return Profile(content).Value(section, key);
}

}  // namespace platform
