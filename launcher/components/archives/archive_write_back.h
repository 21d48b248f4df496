// What happens to a game's archive after its emulator has ended, as the
// database's Settings.ini says: whether changed files are written back,
// whether to ask first, what to do with files the emulator added, whether to
// say what was done, and in which form the archive is written.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "launcher/components/archives/archive_rewrite.h"
#include "platform/dialog.h"
#include "platform/truth.h"

namespace launcher {

using platform::kFalse;
using platform::kTrue;
using platform::ToTruth;
using platform::Truth;
using platform::TruthText;

// The title of the boxes about a game's archive: the launcher's own.
inline constexpr char kArchiveBoxTitle[] = "Vantorra Launcher";

// What to do with a game archive's changed files, and with files added to it.
enum ReZipMode : int32_t { kReZipIgnore = 0, kReZipZip = 1, kReZipAsk = 2 };

struct ReZipSettings {
  Truth notify = kFalse;  // a box afterwards saying what was written back, or why nothing was
  Truth games = kFalse;   // write changed files back at all
  Truth ask = kFalse;     // a Yes/No box first
  int32_t additional = kReZipIgnore;
  Truth legacy = kFalse;  // the plain zip form, whatever the archive's format was
};

// Keeps files that did not go back into the archive (paths below the
// unpacked folder) where the user can find them, with why they did not; the
// words that say where, for the run log and the boxes.
using KeepChangesFn = std::function<std::string(const std::vector<std::string>& paths, const std::string& why)>;

// `plan` holds everything but the changes, which are found here. `display`
// names the archive in boxes and messages. "" when all went as the settings
// and answers say (including when nothing needed writing); else the text for
// the run log, and the archive is as it was. Whatever was to go back and did
// not is handed to `keep` first, and the text and the box say where it went.
std::string WriteBackChanges(const std::string& display, RewritePlan plan, const ReZipSettings& settings,
                             platform::Dialog& dialog, const KeepChangesFn& keep, const RewriteFault& fault = {});

}  // namespace launcher
