// A count of the folder listings this process has read, by folder. A game
// folder may hold tens of thousands of names, on a network share where each
// page of them is a round trip; tests check through this that a launch reads
// such a folder's names only when it must.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Called by whatever reads the names in a folder (host path).
void CountFolderListing(const std::string& host_folder);

// How often the folder (host path, as it was listed) has been listed.
uint64_t FolderListingsOf(const std::string& host_folder);

}  // namespace platform
