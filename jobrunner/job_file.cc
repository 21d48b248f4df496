/*
 * Turns the text of a job file into job entries, one line at a time. The last section header
 * decides how a line is read: under Files a known key adds a job, under Settings only mode=silent
 * counts, and elsewhere lines are skipped. Lines that do not fit are passed over without an error,
 * and jobs keep their file order.
 */
#include "jobrunner/job_file.h"

#include <optional>

#include "jobrunner/line_reader.h"
#include "platform/ansi_text.h"
#include "platform/trim.h"
#include "platform/utf16_file_text.h"

namespace jobrunner {

namespace {

// Only spaces: a tab is part of a name.
std::string_view TrimSpaces(std::string_view s) { return platform::Trim(s, " "); }

std::optional<JobKind> KindOf(std::string_view key) {
  if (key == "unreg") return JobKind::kUnreg;
  if (key == "reg") return JobKind::kReg;
  if (key == "run") return JobKind::kRun;
  if (key == "wait") return JobKind::kWait;
  return std::nullopt;
}

}  // namespace

void ReadJobFile(std::string_view content, JobRunnerState* state) {
  std::string converted;
  LineReader reader(platform::WithoutByteOrderMark(content, converted));
  std::string section;
  std::string decoded;
  std::string_view raw;
  while (reader.Next(&raw)) {
    // Job files written on Windows are in its ANSI code page.
    std::string_view line = TrimSpaces(platform::TextFromFile(raw, decoded));
    if (line.empty()) continue;
    if (line.front() == '[' && line.back() == ']') {
      // An empty "[]" is dropped and the section before it goes on.
      if (line.size() >= 3) section = line.substr(1, line.size() - 2);
      continue;
    }
    bool files = section == "Files";
    if (!files && section != "Settings") continue;
    if (line.front() == ';') continue;
    size_t eq = line.find('=');
    // The line is already trimmed, so only an "=" at the very start can leave an empty key.
    if (eq == std::string_view::npos || eq == 0) continue;
    std::string_view key = TrimSpaces(line.substr(0, eq));
    std::string_view value = TrimSpaces(line.substr(eq + 1));
    if (value.empty()) continue;
    if (files) {
      if (std::optional<JobKind> kind = KindOf(key)) {
        // The entry needs its own copy: `value` may point into `decoded`, which the next line
        // reuses.
        state->Jobs.push_back(JobEntry{*kind, std::string(value)});
      }
    } else if (key == "mode" && value == "silent") {
      state->Silent = kTrue;
    }
  }
  // This counts jobs that were in the list before the call as well.
  state->JobCount = static_cast<int32_t>(state->Jobs.size());
}

}  // namespace jobrunner
