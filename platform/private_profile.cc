#include "platform/private_profile.h"

#include "platform/ansi_text.h"
#include "platform/letter_case.h"
#include "platform/trim.h"

namespace platform {

Profile::Profile(std::string_view content) {
  std::unordered_map<std::u32string, std::string>* current = nullptr;
  content = WithoutUtf8Mark(content);
  std::string decoded;
  size_t pos = 0;
  while (pos < content.size()) {
    size_t end = content.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = content.size();
    std::string_view line = Trim(TextFromFile(content.substr(pos, end - pos), decoded));
    pos = end + 1;
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      size_t close = line.find(']');
      std::u32string name = CaseKey(Trim(line.substr(1, close == std::string_view::npos ? line.npos : close - 1)));
      // Only the first section of a name counts.
      auto [it, inserted] = sections_.try_emplace(name);
      current = inserted ? &it->second : nullptr;
      continue;
    }
    if (!current) continue;
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    std::string_view value = Trim(line.substr(eq + 1));
    if (value.size() >= 2 && ((value.front() == '"' && value.back() == '"') ||
                              (value.front() == '\'' && value.back() == '\''))) {
      value = value.substr(1, value.size() - 2);
    }
    current->try_emplace(CaseKey(Trim(line.substr(0, eq))), value);
  }
}

std::optional<std::string> Profile::Value(std::string_view section, std::string_view key) const {
  auto s = sections_.find(CaseKey(Trim(section)));
  if (s == sections_.end()) return std::nullopt;
  auto k = s->second.find(CaseKey(Trim(key)));
  if (k == s->second.end()) return std::nullopt;
  return k->second;
}

std::optional<std::string> ProfileValue(std::string_view content, std::string_view section,
                                        std::string_view key) {
  return Profile(content).Value(section, key);
}

}  // namespace platform
