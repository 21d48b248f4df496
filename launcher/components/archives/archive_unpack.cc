/*
 * Unpacks an archive in one pass over the reader: an entry is vetted, then its folder is made or
 * its data copied out before the next is read. The first refusal, failure or cancel ends the pass
 * with a result that lists no entries, though what was written so far stays on disk. Paths already
 * made and a byte total are carried from entry to entry, to find clashes and bound the whole
 * archive, so one Unpacker serves one run.
 */
#include "launcher/components/archives/archive_unpack.h"

#include <zlib.h>

#include <set>

#include "launcher/components/archives/archive_entry_path.h"
#include "launcher/components/archives/archive_name_storage.h"
#include "platform/file_ops.h"
#include "platform/file_stream.h"

namespace launcher {

namespace {

// The limit and the cancel are looked at once per piece, so this also bounds how far reading can
// pass the limit.
constexpr size_t kChunk = 64 * 1024;

std::string Quoted(const std::string& name) { return QuotedName(name); }

// Why an entry of this type is refused; "" when it is not.
std::string RefusedType(EntryType type) {
  // With no default label, a type added later and not listed here ends at the "" below and is
  // accepted.
  switch (type) {
    case EntryType::kSymlink:
      return "is a symbolic link";
    case EntryType::kHardlink:
      return "is a hard link";
    case EntryType::kSpecial:
      return "is a device or other special file";
    case EntryType::kFile:
    case EntryType::kFolder:
      break;
  }
  return "";
}

// Keeps references to the reader, folder and limits, so all three must outlive it.
class Unpacker {
 public:
  Unpacker(ArchiveReader& reader, const std::string& folder, const ArchiveLimits& limits,
           platform::WorkProgress* progress)
      : reader_(reader),
        folder_(folder),
        limits_(limits),
        max_bytes_(static_cast<uint64_t>(limits.max_unpacked_mb) * 1024 * 1024),
        progress_(progress) {}

  UnpackResult Run() {
    UnpackResult result;
    ArchiveEntryInfo info;
    int64_t count = 0;
    while (reader_.Next(&info)) {
      if (Cancelled()) return CancelledResult();
      // Counted before any check, so a skipped root folder counts too. With a limit of 5, the
      // sixth entry fails after five were unpacked.
      if (++count > limits_.max_entries) {
        return Failed("holds more than " + std::to_string(limits_.max_entries) +
                      " entries (the limit is [Archives] MaxEntries in Emulators.ini)");
      }
      std::string why;
      std::optional<std::string> path = SafeEntryPath(info.file_name, &why);
      // A bad path keeps its own reason. When there is no path, `why` must be filled, as `path` is
      // dereferenced below.
      if (path) why = RefusedType(info.type);
      if (!why.empty()) return Failed("holds the entry " + Quoted(info.name) + ", which " + why);
      if (info.encrypted) return Failed("holds the entry " + Quoted(info.name) + ", which is encrypted");
      // An empty path is the unpack folder itself, as from "./": there is nothing to make.
      if (path->empty()) {
        if (info.type == EntryType::kFolder) continue;
        return Failed("holds a file without a name");
      }
      const bool folder = info.type == EntryType::kFolder;
      std::string error;
      uint64_t size = 0;
      uint32_t crc = 0;
      if (!MakeParents(*path, &error) ||
          !(folder ? MakeFolderOnce(*path, &error) : UnpackFile(info, *path, &size, &crc, &error))) {
        // A cancel inside UnpackFile returns false with no error text, so it is asked about first.
        return Cancelled() ? CancelledResult() : Failed(error);
      }
      result.entries.push_back({info.name, *path, folder, size, crc});
    }
    // Next returns false both at the end and on a read error; only the error text tells them
    // apart.
    if (!reader_.error().empty()) return Failed(reader_.error());
    result.ok = true;
    return result;
  }

 private:
  bool Cancelled() const { return progress_ && progress_->cancelled(); }

  static UnpackResult CancelledResult() {
    UnpackResult result = Failed("was not unpacked: cancelled by the user");
    result.cancelled = true;
    return result;
  }

  static UnpackResult Failed(std::string error) {
    UnpackResult result;
    result.error = std::move(error);
    return result;
  }

  std::string TooBig() const {
    return "unpacks to more than " + std::to_string(limits_.max_unpacked_mb) +
           " MB (the limit is [Archives] MaxUnpackedMB in Emulators.ini)";
  }

  bool MakeFolderOnce(const std::string& path, std::string* error) {
    // A folder may be made as a parent first and have its own entry later, or be listed twice;
    // neither is an error.
    if (folders_.count(path)) return true;
    if (files_.count(path)) {
      *error = "cannot be unpacked: " + Quoted(path) + " is both a file and a folder";
      return false;
    }
    std::string why;
    if (!platform::MakeFolder(folder_ + "/" + path, &why)) {
      *error = "cannot be unpacked: folder " + Quoted(path) + ": " + why;
      return false;
    }
    folders_.insert(path);
    return true;
  }

  bool MakeParents(const std::string& path, std::string* error) {
    // "a/b/c.adf" makes "a", then "a/b"; the last part is left to the caller.
    for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1)) {
      if (!MakeFolderOnce(path.substr(0, slash), error)) return false;
    }
    return true;
  }

  bool UnpackFile(const ArchiveEntryInfo& info, const std::string& path, uint64_t* size, uint32_t* crc,
                  std::string* error) {
    if (files_.count(path) || folders_.count(path)) {
      *error = "holds " + Quoted(path) + " more than once";
      return false;
    }
    // The declared size only allows an early refusal, before the file is created. One that is
    // absent or too small is caught by the running total below.
    if (info.size > 0 && unpacked_ + static_cast<uint64_t>(info.size) > max_bytes_) {
      *error = TooBig();
      return false;
    }
    std::string why;
    std::unique_ptr<platform::OutputFile> out = platform::OutputFile::CreateNew(folder_ + "/" + path, &why);
    if (!out) {
      *error = "cannot be unpacked: " + Quoted(path) + ": " + why;
      return false;
    }
    files_.insert(path);
    uLong sum = crc32(0, nullptr, 0);
    std::vector<char> buffer(kChunk);
    while (true) {
      int64_t n = reader_.Read(buffer.data(), buffer.size());
      if (n < 0) {
        *error = reader_.error();
        return false;
      }
      if (n == 0) break;
      unpacked_ += static_cast<uint64_t>(n);
      *size += static_cast<uint64_t>(n);
      sum = crc32(sum, reinterpret_cast<const Bytef*>(buffer.data()), static_cast<uInt>(n));
      // Checked before the write, so the piece that passes the limit never reaches the disk.
      if (unpacked_ > max_bytes_) {
        *error = TooBig();
        return false;
      }
      if (progress_) {
        progress_->Add(static_cast<uint64_t>(n));
        if (progress_->cancelled()) return false;
      }
      if (!out->Write(buffer.data(), static_cast<size_t>(n), &why)) {
        *error = "cannot be unpacked: " + Quoted(path) + ": " + why;
        return false;
      }
    }
    if (!out->Close(&why)) {
      *error = "cannot be unpacked: " + Quoted(path) + ": " + why;
      return false;
    }
    *crc = static_cast<uint32_t>(sum);
    return true;
  }

  ArchiveReader& reader_;
  const std::string& folder_;
  const ArchiveLimits& limits_;
  const uint64_t max_bytes_;
  platform::WorkProgress* const progress_;
  // Bytes read from all files so far, not just the current one.
  uint64_t unpacked_ = 0;
  std::set<std::string> files_;
  // Includes parents that had no entry of their own.
  std::set<std::string> folders_;
};

}  // namespace

UnpackResult UnpackArchive(ArchiveReader& reader, const std::string& folder, const ArchiveLimits& limits,
                           platform::WorkProgress* progress) {
  return Unpacker(reader, folder, limits, progress).Run();
}

}  // namespace launcher
