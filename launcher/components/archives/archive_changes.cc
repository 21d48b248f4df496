#include "launcher/components/archives/archive_changes.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "launcher/components/archives/archive_entry_path.h"
#include "platform/file_stream.h"
#include "platform/tree_beneath.h"

namespace launcher {

namespace {

constexpr size_t kChunk = 64 * 1024;

// Fills `buffer` as far as the source allows; the count, -1 on an error.
template <typename Source>
int64_t ReadFull(Source& source, char* buffer, size_t size) {
  size_t done = 0;
  while (done < size) {
    int64_t n = source.Read(buffer + done, size - done);
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<int64_t>(done);
}

enum class Comparison { kSame, kDiffers, kGone };

// A file that cannot be read may hold a change: it counts as one, so that
// writing it back fails and it is kept, never passed over as unchanged.
Comparison Unopened(const platform::FileStatus& status) {
  return status.kind == platform::EntryKind::kFile ? Comparison::kDiffers : Comparison::kGone;
}

// The file below `folder` against the archive's current entry.
Comparison Compare(ArchiveReader& reader, const std::string& folder, const std::string& path, std::string* error) {
  std::string why;
  platform::FileStatus status;
  std::unique_ptr<platform::InputFile> in = platform::InputFile::OpenBeneath(folder, path, &status, &why);
  if (!in) return Unopened(status);
  std::vector<char> a(kChunk), b(kChunk);
  while (true) {
    int64_t from_archive = ReadFull(reader, a.data(), a.size());
    if (from_archive < 0) {
      *error = reader.error();
      return Comparison::kSame;
    }
    int64_t from_file = ReadFull(*in, b.data(), b.size());
    if (from_file < 0) return Comparison::kDiffers;
    if (from_archive != from_file || std::memcmp(a.data(), b.data(), static_cast<size_t>(from_file)) != 0) {
      return Comparison::kDiffers;
    }
    if (from_file == 0) return Comparison::kSame;
  }
}

// The folders a path lies in, outermost first: "a" and "a/b" for "a/b/c".
std::vector<std::string> FoldersAbove(const std::string& path) {
  std::vector<std::string> folders;
  for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    folders.push_back(path.substr(0, slash));
  }
  return folders;
}

// The files below `folder` that the archive's files do not name, and what
// could not be looked into there (see FilesBeneath), sorted: a folder in an
// archive file's place is looked into, a file in a folder's place is added.
std::vector<std::string> AddedFiles(const std::string& folder, const std::vector<UnpackedEntry>& entries) {
  std::set<std::string> known;
  for (const UnpackedEntry& entry : entries) {
    if (!entry.folder) known.insert(entry.path);
  }
  std::vector<std::string> unreadable;
  std::vector<std::string> found = platform::FilesBeneath(folder, &unreadable);
  found.insert(found.end(), unreadable.begin(), unreadable.end());
  std::erase_if(found, [&](const std::string& path) { return known.count(path) > 0; });
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace

ArchiveChanges FindChanges(const std::string& archive, const std::string& folder,
                           const std::vector<UnpackedEntry>& entries) {
  ArchiveChanges changes;
  ArchiveReader reader;
  if (reader.Open(archive) != ArchiveReader::OpenResult::kOpened) {
    changes.error = reader.error().empty() ? "is no longer an archive" : reader.error();
    return changes;
  }
  // The entries were unpacked in this order, skipping only unnamed folders.
  ArchiveEntryInfo info;
  size_t next = 0;
  while (next < entries.size() && reader.Next(&info)) {
    if (info.name != entries[next].name) continue;
    if (!entries[next].folder) {
      std::string error;
      // A file gone or no longer plain: the archive keeps its own.
      const bool differs = Compare(reader, folder, entries[next].path, &error) == Comparison::kDiffers;
      if (!error.empty()) {
        changes.error = error;
        return changes;
      }
      if (differs) changes.changed.push_back(next);
    }
    ++next;
  }
  if (!reader.error().empty() || next != entries.size()) {
    changes.error = reader.error().empty() ? "changed while the game ran" : reader.error();
    return changes;
  }

  changes.added = AddedFiles(folder, entries);
  changes.ok = true;
  return changes;
}

ArchiveChanges ChangesSinceUnpacked(const std::string& folder, const std::vector<UnpackedEntry>& entries) {
  ArchiveChanges changes;
  std::vector<char> buffer(kChunk);
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].folder) continue;
    std::string why;
    platform::FileStatus status;
    std::unique_ptr<platform::InputFile> in = platform::InputFile::OpenBeneath(folder, entries[i].path, &status, &why);
    if (!in) {
      if (Unopened(status) == Comparison::kDiffers) changes.changed.push_back(i);
      continue;  // else gone: the archive keeps its own
    }
    bool differs = status.size != entries[i].size;
    uLong sum = crc32(0, nullptr, 0);
    for (int64_t n; !differs && (n = in->Read(buffer.data(), buffer.size())) != 0;) {
      differs = n < 0;
      if (!differs) sum = crc32(sum, reinterpret_cast<const Bytef*>(buffer.data()), static_cast<uInt>(n));
    }
    if (differs || static_cast<uint32_t>(sum) != entries[i].crc) changes.changed.push_back(i);
  }
  changes.added = AddedFiles(folder, entries);
  changes.ok = true;
  return changes;
}

std::vector<bool> ReplacedByAdded(const std::vector<UnpackedEntry>& entries, const std::vector<std::string>& added) {
  const std::set<std::string> files(added.begin(), added.end());
  std::set<std::string> folders;
  for (const std::string& path : added) {
    for (std::string& folder : FoldersAbove(path)) folders.insert(std::move(folder));
  }
  std::vector<bool> replaced(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string& path = entries[i].path;
    const std::vector<std::string> above = FoldersAbove(path);
    replaced[i] = files.count(path) > 0 || (!entries[i].folder && folders.count(path) > 0) ||
                  std::any_of(above.begin(), above.end(), [&](const std::string& f) { return files.count(f) > 0; });
  }
  return replaced;
}

std::vector<std::string> FilesNotInArchive(const std::string& archive, const std::string& folder) {
  std::vector<std::string> unreadable;
  std::vector<std::string> present = platform::FilesBeneath(folder, &unreadable);
  // What could not be looked into is kept whole.
  present.insert(present.end(), unreadable.begin(), unreadable.end());
  std::sort(present.begin(), present.end());
  ArchiveReader reader;
  if (reader.Open(archive) != ArchiveReader::OpenResult::kOpened) return present;
  std::set<std::string> same;
  ArchiveEntryInfo info;
  while (reader.Next(&info)) {
    if (info.type != EntryType::kFile) continue;
    std::string why;
    std::optional<std::string> path = SafeEntryPath(info.file_name, &why);
    if (!path || path->empty() || !std::binary_search(present.begin(), present.end(), *path)) continue;
    std::string error;
    if (Compare(reader, folder, *path, &error) == Comparison::kSame && error.empty()) same.insert(*path);
  }
  // An archive that stops being readable part way counts only for what was read.
  std::vector<std::string> kept;
  for (const std::string& path : present) {
    if (!same.count(path)) kept.push_back(path);
  }
  return kept;
}

}  // namespace launcher
