// Where the Program and Folder entries of an emulator point on the host. A
// path starting with "/" is a host path; a bare program name (no "\", "/" or
// ":") is looked up on PATH; any other path is a Windows path, and a relative
// one starts from the launcher's program folder.
#pragma once

#include <optional>
#include <string>

namespace launcher {

// Host path of the program; nullopt with the reason in *error. Whether the
// file exists is left to the start.
std::optional<std::string> LocateProgram(const std::string& program, const std::string& program_folder,
                                         std::string* error);

// Host path of an existing folder; nullopt with the reason in *error.
std::optional<std::string> LocateWorkFolder(const std::string& folder, const std::string& program_folder,
                                            std::string* error);

}  // namespace launcher
