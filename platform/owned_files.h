// What belongs to the user running the program, in folders other users may
// write too (a shared temporary folder): a folder of the user's own that no
// one else can put anything into, and small files read only when they are
// the user's own plain files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/file_ops.h"

namespace platform {

// The user the program runs as, as a number that names it in folder names
// (on Windows a hash of the user's security identifier).
uint32_t CurrentUserId();

// "<parent>/<prefix><user id>", made with access for its owner only when it
// is missing and `make` says so. Checked on every call: a folder (not a
// link), owned by this user, closed to everyone else, and reached only
// through folders that no other user can change (owned by this user or root,
// and written only by their owner unless they have the sticky bit); the path
// returned names no link. On Windows, where the parent is the user's own
// temporary folder: a folder, not a link, under `parent` as given. nullopt
// with the reason in *error when it is missing, cannot be made or is not such
// a folder.
std::optional<std::string> OwnFolder(const std::string& parent, const std::string& prefix, bool make,
                                     std::string* error);

// Whether the entry belongs to this user (on Windows always: see OwnFolder).
bool OwnedByCurrentUser(const FileStatus& status);

// The content of a plain file of this user's, at most `max_bytes`; nullopt for
// anything else. Never blocks on a pipe and never follows a link in its place.
std::optional<std::string> ReadOwnFile(const std::string& host_path, size_t max_bytes);

// Gives the file the owner and group of `like`; false when that is not
// allowed. Nothing to do on Windows.
bool TakeOwnerOf(const std::string& host_path, const FileStatus& like);

// Gives the file the group of `like`; false when that is not allowed (a
// group the user is not in). Nothing to do on Windows.
bool TakeGroupOf(const std::string& host_path, const FileStatus& like);

}  // namespace platform
