// Clearing what earlier runs left in the temporary folder: the unpacked
// games of runs that crashed or were killed, and of games that were not
// waited for, once none of their processes runs. What such a game changed
// is kept (see archive_recovery.h) before its folder goes.
#pragma once

#include <string>

namespace launcher {

void ClearLeftoverFolders(const std::string& temp_host);

}  // namespace launcher
