// An archive entry's name made into a path below the unpack folder. Names
// that could reach outside it are refused: absolute ones, drive letters and
// ".." parts. "\" separates like "/", as archives made on Windows expect.
#pragma once

#include <optional>
#include <string>

namespace launcher {

// The path relative to the unpack folder, parts joined by "/", without "."
// and empty parts; "" for a name that is only separators or dots. nullopt
// with the reason in *error for a name that would leave the folder.
std::optional<std::string> SafeEntryPath(const std::string& name, std::string* error);

}  // namespace launcher
