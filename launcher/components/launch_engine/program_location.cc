/*
 * Turns an emulator's program and folder entries into host paths. Both go through ToHost, except
 * that an empty or bare program name is searched for on PATH instead.
 */
#include "launcher/components/launch_engine/program_location.h"

#include "platform/files.h"
#include "platform/host_path.h"
#include "platform/process.h"
#include "platform/program_search.h"

namespace launcher {

namespace {

std::optional<std::string> ToHost(const std::string& path, const std::string& program_folder, const char* what,
                                  std::string* error) {
  std::string win = path;
  if (!platform::IsAbsoluteWindowsPath(path)) {
    win = program_folder;
    // Lets the program folder come with or without its closing separator: "C:\Launcher" and "Work"
    // give "C:\Launcher\Work".
    if (!win.empty() && win.back() != '\\' && win.back() != '/') win += '\\';
    win += path;
  }
  std::optional<std::string> host = platform::ToHostPath(win);
  if (!host) *error = std::string(what) + " \"" + win + "\" is not on any drive";
  return host;
}

}  // namespace

std::optional<std::string> LocateProgram(const std::string& program, const std::string& program_folder,
                                         std::string* error) {
  // An empty name is kept away from ToHost, where joining it would yield the program folder
  // itself.
  if (program.empty() || platform::IsBareName(program)) {
    std::optional<std::string> found = platform::SearchPath(program);
    if (!found) *error = "the program \"" + program + "\" was not found on PATH";
    return found;
  }
  return ToHost(program, program_folder, "the program", error);
}

std::optional<std::string> LocateWorkFolder(const std::string& folder, const std::string& program_folder,
                                            std::string* error) {
  std::optional<std::string> host = ToHost(folder, program_folder, "the working folder", error);
  // Tested only after the path was mapped, so a missing drive keeps its own message from ToHost.
  if (host && !platform::FolderExists(*host)) {
    *error = "the working folder \"" + folder + "\" does not exist";
    return std::nullopt;
  }
  return host;
}

}  // namespace launcher
