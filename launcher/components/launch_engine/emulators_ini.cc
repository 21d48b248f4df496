#include "launcher/components/launch_engine/emulators_ini.h"

#include <charconv>

namespace launcher {

std::string EmulatorEntry::Label() const {
  std::string label = "Emulator " + std::to_string(number);
  if (!name.empty()) label += " (" + name + ")";
  return label;
}

EmulatorsIni::EmulatorsIni(std::string path, const std::string& content) : path_(std::move(path)), profile_(content) {}

std::optional<EmulatorEntry> EmulatorsIni::Find(int32_t number, std::string* error) const {
  if (number == -1) {
    std::optional<std::string> text = profile_.Value("Emulators", "Default");
    if (!text || text->empty()) {
      *error = "No default emulator is set in " + path_ + " ([Emulators] Default=)";
      return std::nullopt;
    }
    const char* end = text->data() + text->size();
    auto [stop, ec] = std::from_chars(text->data(), end, number);
    if (ec != std::errc() || stop != end || number < 0) {
      *error = "The default emulator \"" + *text + "\" in " + path_ + " is not an emulator number";
      return std::nullopt;
    }
  }

  EmulatorEntry entry;
  entry.number = number;
  const std::string section = "Emulator" + std::to_string(number);
  std::optional<std::string> program = number >= 0 ? profile_.Value(section, "Program") : std::nullopt;
  if (!program || program->empty()) {
    *error = "Emulator " + std::to_string(number) + " is not defined in " + path_ +
             (program ? " (its Program entry is empty)" : "");
    return std::nullopt;
  }
  entry.program = *program;
  entry.name = profile_.Value(section, "Name").value_or("");
  entry.arguments = profile_.Value(section, "Arguments").value_or("");
  entry.folder = profile_.Value(section, "Folder").value_or("");
  const std::string archives = profile_.Value(section, "Archives").value_or("");
  if (archives == "1") {
    entry.opens_archives = true;
  } else if (!archives.empty() && archives != "0") {
    *error = entry.Label() + " in " + path_ + ": Archives=\"" + archives + "\" is neither 0 nor 1";
    return std::nullopt;
  }
  return entry;
}

std::optional<ArchiveLimits> EmulatorsIni::Limits(std::string* error) const {
  ArchiveLimits limits;
  const std::pair<const char*, int64_t*> keys[] = {{"MaxUnpackedMB", &limits.max_unpacked_mb},
                                                   {"MaxEntries", &limits.max_entries}};
  for (const auto& [key, value] : keys) {
    std::optional<std::string> text = profile_.Value("Archives", key);
    if (!text || text->empty()) continue;
    const char* end = text->data() + text->size();
    int64_t number = 0;
    auto [stop, ec] = std::from_chars(text->data(), end, number);
    // The upper bound keeps the limit in bytes far from overflowing.
    if (ec != std::errc() || stop != end || number <= 0 || number > 1000000000) {
      *error = std::string("[Archives] ") + key + "=\"" + *text + "\" in " + path_ +
               " is not a whole number from 1 to 1000000000";
      return std::nullopt;
    }
    *value = number;
  }
  return limits;
}

}  // namespace launcher
