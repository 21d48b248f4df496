/*
 * Reads one emulator's settings or the archive limits out of an ini file's text, or says why it
 * cannot. Find settles the number first, going through Default when it is given -1, then the
 * section, then the Program entry, and returns at the first failure with the reason in *error.
 * Where a name is missing or unknown, NearName and NearlyMatches look for a likely misspelling to
 * mention. Find and Limits are const and share only the path and the profile set up by the
 * constructor.
 */
#include "launcher/components/launch_engine/emulators_ini.h"

#include <algorithm>
#include <charconv>

#include "launcher/components/launch_engine/near_name.h"
#include "platform/letter_case.h"

namespace launcher {

std::string EmulatorEntry::Label() const {
  std::string label = "Emulator " + std::to_string(number);
  if (!name.empty()) label += " (" + name + ")";
  return label;
}

namespace {

constexpr const char* kEmulatorKeys[] = {"Name", "Program", "Arguments", "Folder", "Environment", "Archives"};

bool IsEmulatorKey(const std::string& key) {
  for (const char* known : kEmulatorKeys) {
    if (platform::EqualsIgnoringCase(key, known)) return true;
  }
  return false;
}

// "Emulator<digits>": another emulator's section, not a slip for this one's.
bool IsEmulatorSection(const std::string& name) {
  constexpr std::string_view kPrefix = "Emulator";
  // The size test refuses a bare "Emulator"; without it the digit search below would find nothing
  // wrong with the empty tail and return true.
  if (name.size() <= kPrefix.size() || !platform::EqualsIgnoringCase(name.substr(0, kPrefix.size()), kPrefix)) {
    return false;
  }
  // "Emulators" fails here on its "s" and "Emulator 0" on its blank, so the latter can still be
  // offered as a near match.
  return name.find_first_not_of("0123456789", kPrefix.size()) == std::string::npos;
}

// The first of `names` that nearly matches `wanted` and is not a name of
// its own; "" when none does.
std::string NearName(const std::vector<std::string>& names, const std::string& wanted,
                     bool (*known)(const std::string&)) {
  for (const std::string& name : names) {
    // Known names are passed over because they can be close in spelling yet mean something else:
    // "Emulator1" is one letter from "Emulator0".
    if (!known(name) && NearlyMatches(name, wanted)) return name;
  }
  return "";
}

bool IsKnownSection(const std::string& name) {
  return IsEmulatorSection(name) || platform::EqualsIgnoringCase(name, "Emulators") ||
         platform::EqualsIgnoringCase(name, "Archives");
}

}  // namespace

EmulatorsIni::EmulatorsIni(std::string path, const std::string& content) : path_(std::move(path)), profile_(content) {}

std::optional<EmulatorEntry> EmulatorsIni::Find(int32_t number, std::string* error) const {
  if (number == -1) {
    std::optional<std::string> text = profile_.Value("Emulators", "Default");
    if (!text || text->empty()) {
      *error = "No default emulator is set in " + path_ + " ([Emulators] Default=)";
      return std::nullopt;
    }
    const char* end = text->data() + text->size();
    // Overwrites the -1 in `number`, so the rest of Find works on the resolved number. "1x" is
    // refused because parsing stops before the end, 99999999999 because it does not fit in
    // int32_t, and "-1" by the sign test, so the default cannot name itself.
    auto [stop, ec] = std::from_chars(text->data(), end, number);
    if (ec != std::errc() || stop != end || number < 0) {
      *error = "The default emulator \"" + *text + "\" in " + path_ + " is not an emulator number";
      return std::nullopt;
    }
  }

  EmulatorEntry entry;
  entry.number = number;
  const std::string section = "Emulator" + std::to_string(number);
  const std::string undefined = "Emulator " + std::to_string(number) + " is not defined in " + path_;
  // Reached with a negative argument other than -1, such as -2; a negative Default has already
  // returned above.
  if (number < 0) {
    *error = undefined;
    return std::nullopt;
  }
  const std::vector<std::string> sections = profile_.Sections();
  // Checked apart from the Program entry so that the message can tell a missing section from one
  // that lacks a program.
  if (std::none_of(sections.begin(), sections.end(),
                   [&](const std::string& name) { return platform::EqualsIgnoringCase(name, section); })) {
    *error = undefined + ": it has no section [" + section + "]";
    if (std::string near = NearName(sections, section, IsKnownSection); !near.empty()) {
      *error += " ([" + near + "] nearly matches)";
    }
    return std::nullopt;
  }
  const std::vector<std::string> keys = profile_.Keys(section);
  std::optional<std::string> program = profile_.Value(section, "Program");
  if (!program) {
    *error = undefined + ": its section [" + section + "] has no Program entry";
    if (std::string near = NearName(keys, "Program", IsEmulatorKey); !near.empty()) {
      *error += " (" + near + "= nearly matches)";
    }
    return std::nullopt;
  }
  if (program->empty()) {
    *error = undefined + " (its Program entry is empty)";
    return std::nullopt;
  }
  entry.program = *program;
  entry.name = profile_.Value(section, "Name").value_or("");
  entry.arguments = profile_.Value(section, "Arguments").value_or("");
  entry.folder = profile_.Value(section, "Folder").value_or("");
  entry.environment = profile_.Value(section, "Environment").value_or("");
  // An unknown key does not fail the lookup, it is only noted. The first near match in table order
  // gives the hint: "Arguements" becomes "Arguements= (nearly Arguments=)", while "Colour" becomes
  // just "Colour=".
  for (const std::string& key : keys) {
    if (IsEmulatorKey(key)) continue;
    std::string note = key + "=";
    for (const char* known : kEmulatorKeys) {
      if (NearlyMatches(key, known)) {
        note += " (nearly " + std::string(known) + "=)";
        break;
      }
    }
    entry.unknown_keys.push_back(note);
  }
  // Must come after the name is filled in, since the error below uses Label(). A missing or empty
  // entry counts as 0.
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
  // Each key is paired with the field it fills, so the loop writes straight into `limits`; a key
  // that is absent or empty leaves that field's default alone.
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
