// Translation of the Windows paths used above the platform layer into host
// paths. "\" and "/" both separate; each component is matched exactly first
// and, when missing, ignoring case; "." and ".." are resolved lexically and
// never climb above a drive's root. A path that begins with "/" is a host path
// and is used as it stands. On Windows the paths are the host's own: only made
// absolute.
#pragma once

#include <optional>
#include <string>

namespace platform {

// nullopt when the path lies on a drive that does not exist (an unmapped
// letter, a UNC path).
std::optional<std::string> ToHostPath(const std::string& path);

// The current folder in Windows form, always ending in "\".
std::string CurrentFolder();
// Makes a folder (Windows or host path) current; false when it cannot be.
bool SetCurrentFolder(const std::string& path);

// True when a Windows path names the root of the host's file system (the
// root of Z: without a Drives.ini); never on Windows.
bool IsHostRoot(const std::string& path);

// Windows form of a host path through the drive map, or the host path itself
// when no drive holds it; on Windows the path with "\" for every "/".
std::string ToWindowsPath(const std::string& host_path);

// The folder part of a host path ("/" for a file in the root).
std::string HostParentFolder(const std::string& host_path);

// True for a whole host path: from the root of the file system ("/..."), on
// Windows from a drive's root or a share.
bool IsFullHostPath(const std::string& text);
// The file name a whole host path ends in; nullopt for any other text.
std::optional<std::string> FileNameOfFullHostPath(const std::string& text);

// The host path a Windows path stands for, where the drive map gives one
// that reads differently; nullopt on Windows, whose paths are the host's.
std::optional<std::string> OtherHostPath(const std::string& path);
// A path as a person on this system finds it: the path followed by its
// OtherHostPath in brackets, if any ("C:\Games (/home/me/games)").
std::string PathWithHost(const std::string& path);

}  // namespace platform
