/*
 * Translates between Windows paths and host paths by way of the drive map, and reads and sets the
 * process's current folder. ToHostPath settles the drive, splits the rest into names, then walks
 * down from the drive's host folder, taking each name as written or else ignoring case. Most
 * relative paths get CurrentFolder put in front and go through ToHostPath again. Names found by
 * listing a folder are remembered behind a mutex.
 */
#include "platform/host_path.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <vector>

#include "platform/drive_map.h"
#include "platform/folder_listings.h"
#include "platform/letter_case.h"

namespace platform {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// lstat, so a link counts as present even when its target is missing.
bool Exists(const std::string& host) {
  struct stat st;
  return lstat(host.c_str(), &st) == 0;
}

std::string Join(const std::string& dir, const std::string& name) {
  return dir == "/" ? "/" + name : dir + "/" + name;
}

// The entry of `dir` whose name equals `name` ignoring case, if any.
std::optional<std::string> ListIgnoringCase(const std::string& dir, const std::string& name) {
  CountFolderListing(dir);
  DIR* d = opendir(dir.c_str());
  if (!d) return std::nullopt;
  std::optional<std::string> found;
  while (dirent* e = readdir(d)) {
    if (EqualsIgnoringCase(e->d_name, name)) {
      // Where several names differ only in case, the first one the system lists wins.
      found = e->d_name;
      break;
    }
  }
  closedir(d);
  return found;
}

// A launch asks for its game's path many times (found, checked, started); a
// folder of tens of thousands of names is listed for it once, and the name
// found is only checked again.
struct CaseMatches {
  std::mutex mutex;
  std::map<std::pair<std::string, std::string>, std::string> found;  // (folder, name as asked) -> name
};

CaseMatches& Matches() {
  static CaseMatches* matches = new CaseMatches();  // never destroyed: paths may be asked for during exit
  return *matches;
}

std::optional<std::string> FindIgnoringCase(const std::string& dir, const std::string& name) {
  CaseMatches& matches = Matches();
  const std::pair<std::string, std::string> key(dir, name);
  {
    std::lock_guard<std::mutex> lock(matches.mutex);
    auto it = matches.found.find(key);
    // A remembered name may have been removed or renamed since; then the folder is listed again.
    // The lock is not held while listing, so two threads may both list a folder, and the later
    // result stays.
    if (it != matches.found.end() && Exists(Join(dir, it->second))) return it->second;
  }
  std::optional<std::string> found = ListIgnoringCase(dir, name);
  std::lock_guard<std::mutex> lock(matches.mutex);
  if (found) {
    matches.found[key] = *found;
  } else {
    // A miss is not remembered, as the file may be created at any time; only the outdated match
    // goes.
    matches.found.erase(key);
  }
  return found;
}

std::string HostCurrentFolder() {
  std::vector<char> buf(4096);
  // The buffer doubles from 4096 bytes up to 2 MiB; if getcwd still fails, for whatever reason,
  // the root stands in.
  while (getcwd(buf.data(), buf.size()) == nullptr) {
    if (buf.size() > (1u << 20)) return "/";
    buf.resize(buf.size() * 2);
  }
  return buf.data();
}

}  // namespace

std::optional<std::string> ToHostPath(const std::string& path) {
  if (path.empty()) return std::nullopt;
  // A host path passes through unchanged: no case matching, and "." and ".." stay in it.
  if (path.front() == '/') return path;

  char letter;
  std::string rest;
  if (path.size() >= 2 && IsLetter(path[0]) && path[1] == ':') {
    letter = path[0];
    rest = path.substr(2);
    // "C:x" is relative to the drive's current folder, which is the current
    // folder on the current drive and the root on any other.
    if (!rest.empty() && !IsSeparator(rest[0])) {
      std::string current = CurrentFolder();
      if (current.size() >= 3 && current[1] == ':' && (current[0] | 0x20) == (letter | 0x20)) {
        return ToHostPath(current + rest);
      }
    }
  } else if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    return std::nullopt;  // UNC: no server shares here
  } else if (IsSeparator(path[0])) {
    std::string current = CurrentFolder();
    // With the current folder on no drive, CurrentFolder gives a host path, and "\x" has no drive
    // to start from.
    if (current.size() < 2 || current[1] != ':') return std::nullopt;
    letter = current[0];
    rest = path;
  } else {
    std::string current = CurrentFolder();
    if (current.size() < 2 || current[1] != ':') return Join(HostCurrentFolder(), path);
    return ToHostPath(current + path);
  }

  std::optional<std::string> root = Drives().HostFolder(letter);
  if (!root) return std::nullopt;

  std::vector<std::string> parts;
  size_t i = 0;
  while (i < rest.size()) {
    while (i < rest.size() && IsSeparator(rest[i])) ++i;
    size_t j = i;
    while (j < rest.size() && !IsSeparator(rest[j])) ++j;
    std::string part = rest.substr(i, j - i);
    i = j;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // At the top ".." has no effect, so a path cannot climb out of its drive's folder: a\..\..\b
      // gives b.
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }

  std::string host = *root;
  bool matching = true;
  for (const std::string& part : parts) {
    std::string exact = Join(host, part);
    // The exact name is tried first, which spares listing the folder. If the drive's folder is /c
    // and holds games/a.adf, C:\Games\A.ADF becomes /c/games/a.adf. A name that matches nothing is
    // kept as asked, so a path for a new file still comes out.
    if (matching && !Exists(exact)) {
      if (std::optional<std::string> other = FindIgnoringCase(host, part)) {
        host = Join(host, *other);
        continue;
      }
      matching = false;  // nothing below a missing folder can match
    }
    host = exact;
  }
  return host;
}

bool IsHostRoot(const std::string& path) {
  std::optional<std::string> host = ToHostPath(path);
  if (!host) return false;
  struct stat here, root;
  // Device and inode together identify a folder, so the root is recognised through a link or
  // another spelling too.
  return stat(host->c_str(), &here) == 0 && stat("/", &root) == 0 && here.st_dev == root.st_dev &&
         here.st_ino == root.st_ino;
}

std::string ToWindowsPath(const std::string& host_path) {
  std::optional<std::string> win = Drives().ToWindows(host_path);
  // A folder on no drive keeps its host path; callers tell the two apart by the colon in second
  // place.
  return win ? *win : host_path;
}

bool IsFullHostPath(const std::string& text) { return !text.empty() && text.front() == '/'; }

std::optional<std::string> OtherHostPath(const std::string& path) {
  std::optional<std::string> host = ToHostPath(path);
  if (host && *host == path) return std::nullopt;
  return host;
}

std::string CurrentFolder() {
  std::string win = ToWindowsPath(HostCurrentFolder());
  if (win.empty() || (win.back() != '\\' && win.back() != '/')) win += win.front() == '/' ? "/" : "\\";
  return win;
}

bool SetCurrentFolder(const std::string& path) {
  std::optional<std::string> host = ToHostPath(path);
  // The current folder belongs to the process, so this changes relative paths for every thread.
  return host && chdir(host->c_str()) == 0;
}

}  // namespace platform
