// Reading and moving files below a folder of our own (an unpacked game) that
// a program we started was free to change: no link at any level, the folder
// itself included, is ever followed, so a link the program left cannot make
// us read or move files from elsewhere. Paths below the folder use "/" between parts.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The parts of a path below a folder ("/" between them); false for an empty
// path or an empty, "." or ".." part.
bool SplitRelative(const std::string& relative, std::vector<std::string>* parts);

// Every plain file below `root` at any depth, found without following links;
// links, pipes and devices are left out. In no particular order. What could
// not be looked into (a folder without permission, or past the open files
// allowed) goes to *unreadable when given, so that nothing is missed unsaid.
std::vector<std::string> FilesBeneath(const std::string& root, std::vector<std::string>* unreadable = nullptr);

// Moves `root`/`relative` to `to_root`/`relative`, making the folders between
// as needed; never replaces anything there. False with the reason in *error.
bool MoveBeneath(const std::string& root, const std::string& relative, const std::string& to_root,
                 std::string* error);

}  // namespace platform
