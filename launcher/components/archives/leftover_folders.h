// Clearing what earlier runs left in the temporary folder: the unpacked
// games of runs that crashed or were killed, and of games that were not
// waited for, once none of their processes runs. A game whose archive has
// not changed since it was unpacked gets its changes written back as after a
// waited run (the same questions and rules); otherwise what it changed is
// kept (see archive_recovery.h) and the user is told where. Then its folder
// goes.
#pragma once

#include <functional>
#include <string>

#include "launcher/components/archives/archive_write_back.h"
#include "platform/dialog.h"

namespace launcher {

struct EarlierRuns {
  // As for a waited run; ReZipGames off (or no dialog) writes nothing back,
  // and the changes are kept.
  ReZipSettings settings;
  platform::Dialog* dialog = nullptr;
  // The temporary folder as the user knows it, to name kept changes.
  std::string temp_display;
  // Told, for the engine's log, what was done with each earlier run's game.
  std::function<void(const std::string& what, const std::string& text)> report;
};

void ClearLeftoverFolders(const std::string& temp_host, const EarlierRuns& earlier = {});

}  // namespace launcher
