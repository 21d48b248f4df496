/*
 * Walks the archive and the list of unpacked entries side by side, comparing each file's bytes
 * with its copy in the folder, and then lists the folder for files the entries do not name. The
 * walk relies on the entries being in archive order. Trouble with the archive ends the search with
 * ok still false and a message, while an unpacked file that cannot be read counts as unchanged.
 */
#include "launcher/components/archive_changes.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "platform/file_ops.h"
#include "platform/file_stream.h"

namespace launcher {

namespace {

constexpr size_t kChunk = 64 * 1024;

// Fills `buffer` as far as the source allows; the count, -1 on an error.
template <typename Source>
int64_t ReadFull(Source& source, char* buffer, size_t size) {
  // One Read may give less than asked. Filling both buffers to the same point matters, or equal
  // files that arrive in different pieces would seem to differ.
  size_t done = 0;
  while (done < size) {
    int64_t n = source.Read(buffer + done, size - done);
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<int64_t>(done);
}

// Whether the file holds other bytes than the archive's current entry.
bool Differs(ArchiveReader& reader, const std::string& file, std::string* error) {
  std::string why;
  std::unique_ptr<platform::InputFile> in = platform::InputFile::Open(file, &why);
  if (!in) return false;  // gone or no longer a plain file: the archive keeps its own
  std::vector<char> a(kChunk), b(kChunk);
  while (true) {
    int64_t from_archive = ReadFull(reader, a.data(), a.size());
    if (from_archive < 0) {
      *error = reader.error();
      return false;
    }
    int64_t from_file = ReadFull(*in, b.data(), b.size());
    if (from_file < 0) return false;
    // The counts are compared first, so memcmp sees only bytes that both sides hold, and a longer
    // or shorter file differs by its count.
    if (from_archive != from_file || std::memcmp(a.data(), b.data(), static_cast<size_t>(from_file)) != 0) {
      return true;
    }
    if (from_file == 0) return false;
  }
}

// Appends paths relative to `folder`, such as "saves/a.dat". A folder that cannot be listed adds
// nothing and raises no error.
void CollectFiles(const std::string& folder, const std::string& prefix, std::vector<std::string>* out) {
  std::optional<std::vector<std::string>> names = platform::ListFolder(folder + (prefix.empty() ? "" : "/" + prefix));
  if (!names) return;
  for (const std::string& name : *names) {
    const std::string relative = prefix.empty() ? name : prefix + "/" + name;
    switch (platform::StatusOf(folder + "/" + relative).kind) {
      case platform::EntryKind::kFile:
        out->push_back(relative);
        break;
      case platform::EntryKind::kFolder:
        CollectFiles(folder, relative, out);
        break;
      default:
        break;  // links and the like never go into an archive
    }
  }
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
    // `next` stays put on a mismatch. If an expected entry has gone, the reader runs to its end
    // and `next` falls short of the list, which the check after the loop reports.
    if (info.name != entries[next].name) continue;
    if (!entries[next].folder) {
      std::string error;
      bool differs = Differs(reader, folder + "/" + entries[next].path, &error);
      // Differs also returns false on an archive error, so the error is looked at before the
      // answer.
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

  std::set<std::string> known;
  for (const UnpackedEntry& entry : entries) known.insert(entry.path);
  std::vector<std::string> present;
  CollectFiles(folder, "", &present);
  for (const std::string& path : present) {
    if (!known.count(path)) changes.added.push_back(path);
  }
  std::sort(changes.added.begin(), changes.added.end());
  changes.ok = true;
  return changes;
}

}  // namespace launcher
