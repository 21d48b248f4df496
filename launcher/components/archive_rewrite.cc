/*
 * Writes a new archive beside the old one, taking unchanged entries from the archive and changed
 * or added files from the unpacked folder. Rewriter notes name, size and hash of each entry it
 * writes, and Verify holds the finished file against these notes before it may replace the old
 * one. The old archive's status is compared with the plan's at the start and again just before the
 * replacement. RewriteArchive returns an empty string on success and the reason otherwise.
 */
#include "launcher/components/archive_rewrite.h"

#include <set>

#include "launcher/components/legacy_zip_sink.h"
#include "launcher/components/libarchive_sink.h"
#include "platform/file_stream.h"

namespace launcher {

namespace {

constexpr size_t kChunk = 64 * 1024;
constexpr size_t kMaxTempStem = 200;  // keeps the temporary name within NAME_MAX

// What was written of one entry, to compare the read-back with.
struct Written {
  // Kept in the form Comparable gives, as names read back pass through it too.
  std::string name;
  bool folder = false;
  uint64_t size = 0;
  uint64_t hash = 0;
};

// FNV-1a: enough to tell a damaged copy from an intact one.
class Hash {
 public:
  void Add(const char* data, size_t size) {
    // The value depends on the bytes and their order, not on how they are split: "ab" gives the
    // same as "a" and then "b". Writing and reading back may therefore use pieces of different
    // sizes.
    for (size_t i = 0; i < size; ++i) {
      value_ = (value_ ^ static_cast<unsigned char>(data[i])) * 0x100000001b3ull;
    }
  }
  uint64_t value() const { return value_; }

 private:
  uint64_t value_ = 0xcbf29ce484222325ull;
};

// Names as read back: "\" and "/" alike, no trailing "/" on folders.
std::string Comparable(std::string name) {
  // "Dir\Sub\" and "Dir/Sub" both become "Dir/Sub".
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  while (!name.empty() && name.back() == '/') name.pop_back();
  return name;
}

bool SameFile(const platform::FileStatus& a, const platform::FileStatus& b) {
  // Device and inode also catch another file put in the archive's place with the same size and
  // time.
  return a.kind == b.kind && a.size == b.size && a.modified_ns == b.modified_ns && a.device == b.device &&
         a.inode == b.inode;
}

// Removes the temporary file unless the archive took its place.
class TempFile {
 public:
  explicit TempFile(std::string path) : path_(std::move(path)) {}
  ~TempFile() {
    // Covers each early return of RewriteArchive once the file exists, so a failed attempt does
    // not leave it behind.
    if (!path_.empty()) platform::RemoveTree(path_);
  }
  void Release() { path_.clear(); }

 private:
  std::string path_;
};

class Rewriter {
 public:
  // Plan and sink are held by reference and must outlive the calls that use them.
  Rewriter(const RewritePlan& plan, ArchiveSink& sink) : plan_(plan), sink_(sink) {}

  bool WriteAll(std::string* error) {
    ArchiveReader reader;
    if (reader.Open(plan_.archive) != ArchiveReader::OpenResult::kOpened) {
      *error = "it can no longer be read" + (reader.error().empty() ? "" : ": " + reader.error());
      return false;
    }
    const std::set<size_t> changed(plan_.changed.begin(), plan_.changed.end());
    ArchiveEntryInfo info;
    size_t next = 0;
    while (next < plan_.entries.size() && reader.Next(&info)) {
      const UnpackedEntry& entry = plan_.entries[next];
      if (info.name != entry.name) continue;  // an unnamed folder, left out when unpacking too
      // Moved on before the entry is written, so the entry's own position in the plan is next - 1
      // below.
      ++next;
      // Permissions of 0 count as not given and become 0644.
      SinkEntry out{entry.name, entry.folder, entry.size, info.modified, info.permissions ? info.permissions : 0644};
      if (entry.folder) {
        if (!Begin(out, error) || !sink_.End(error)) return false;
      } else if (changed.count(next - 1)) {
        if (!CopyFile(entry.name, plan_.folder + "/" + entry.path, out.permissions, error)) return false;
      } else {
        // The data comes from the reader while it still stands on this entry; the next call of
        // Next would leave it behind.
        if (!Begin(out, error) || !Copy(reader, entry.size, error) || !sink_.End(error)) return false;
      }
    }
    if (!reader.error().empty() || next != plan_.entries.size()) {
      *error = reader.error().empty() ? "it changed while the game ran" : "it can no longer be read: " + reader.error();
      return false;
    }
    // Added files follow all the old entries, and the notes are made in the same order, which
    // Verify depends on.
    for (const std::string& path : plan_.added) {
      if (!CopyFile(path, plan_.folder + "/" + path, 0644, error)) return false;
    }
    return sink_.Finish(error);
  }

  const std::vector<Written>& written() const { return written_; }

 private:
  bool Begin(const SinkEntry& entry, std::string* error) {
    // Starts the note with size 0 and the hash of no bytes. That is already right for a folder;
    // Copy fills in both for a file.
    written_.push_back({Comparable(entry.name), entry.folder, 0, Hash().value()});
    return sink_.Begin(entry, error);
  }

  // Exactly `size` bytes from `source` into the sink.
  template <typename Source>
  bool Copy(Source& source, uint64_t size, std::string* error) {
    std::vector<char> buffer(kChunk);
    Hash hash;
    uint64_t done = 0;
    while (true) {
      int64_t n = source.Read(buffer.data(), buffer.size());
      if (n < 0) {
        *error = "\"" + written_.back().name + "\" cannot be read";
        return false;
      }
      if (n == 0) break;
      done += static_cast<uint64_t>(n);
      // The sink was told the size in Begin, so surplus bytes are not passed on. With size 10 and
      // a first read of 12, nothing is written, and 12 against 10 gives the error below.
      if (done > size) break;
      hash.Add(buffer.data(), static_cast<size_t>(n));
      if (!sink_.Write(buffer.data(), static_cast<size_t>(n), error)) return false;
    }
    if (done != size) {
      *error = "\"" + written_.back().name + "\" changed size while it was being written";
      return false;
    }
    written_.back().size = done;
    written_.back().hash = hash.value();
    return true;
  }

  // An unpacked file's current content under `name`.
  bool CopyFile(const std::string& name, const std::string& file, uint32_t permissions, std::string* error) {
    // Size and time come from the file as it is now, since the plan's size is that of the old
    // content. If the file grows or shrinks after this, Copy notices.
    const platform::FileStatus status = platform::StatusOf(file);
    std::string why;
    std::unique_ptr<platform::InputFile> in =
        status.kind == platform::EntryKind::kFile ? platform::InputFile::Open(file, &why) : nullptr;
    if (!in) {
      *error = "the unpacked file \"" + name + "\" cannot be read" + (why.empty() ? "" : ": " + why);
      return false;
    }
    SinkEntry entry{name, false, status.size, status.modified_ns / 1000000000, permissions};
    return Begin(entry, error) && Copy(*in, status.size, error) && sink_.End(error);
  }

  const RewritePlan& plan_;
  ArchiveSink& sink_;
  std::vector<Written> written_;
};

// Reads the new archive back and compares every entry with what was written.
bool Verify(const std::string& path, ArchiveFormat format, const std::vector<Written>& written, std::string* error) {
  ArchiveReader reader;
  if (reader.Open(path) != ArchiveReader::OpenResult::kOpened || reader.format() != format) {
    *error = "the new archive cannot be read back";
    return false;
  }
  ArchiveEntryInfo info;
  std::vector<char> buffer(kChunk);
  size_t i = 0;
  for (; reader.Next(&info); ++i) {
    const bool folder = info.type == EntryType::kFolder;
    Hash hash;
    uint64_t size = 0;
    for (int64_t n; (n = reader.Read(buffer.data(), buffer.size())) != 0;) {
      // The reader keeps the error, so even if size and hash happened to match, the following Next
      // would stop and the check after the loop would fail.
      if (n < 0) break;
      hash.Add(buffer.data(), static_cast<size_t>(n));
      size += static_cast<uint64_t>(n);
    }
    // The index is tested first, so an entry too many is reported without looking past the end of
    // the notes.
    if (i >= written.size() || Comparable(info.name) != written[i].name || folder != written[i].folder ||
        size != written[i].size || hash.value() != written[i].hash) {
      *error = "the new archive does not read back as written (entry \"" + info.name + "\")";
      return false;
    }
  }
  // Leaving the loop early or with too few entries counts as damage too, not just a mismatch.
  if (!reader.error().empty() || i != written.size()) {
    *error = "the new archive does not read back as written" +
             (reader.error().empty() ? std::string() : ": " + reader.error());
    return false;
  }
  return true;
}

}  // namespace

std::string RewriteArchive(const RewritePlan& plan, const RewriteFault& fault) {
  // `fault` may be empty. When set, it is asked with "write", "verify" and "replace", and true
  // makes that step fail.
  auto failing = [&](const char* step) { return fault && fault(step); };
  if (!SameFile(platform::StatusOf(plan.archive), plan.unpacked)) return "it changed while the game ran";
  // A legacy plan is written as zip whatever format it names, so it skips the check for writable
  // formats.
  const ArchiveFormat format = plan.legacy ? ArchiveFormat::kZip : plan.format;
  if (!plan.legacy && !CanWriteFormat(format)) {
    return std::string(ArchiveFormatName(format)) + " archives cannot be written";
  }

  const size_t slash = plan.archive.find_last_of('/');
  const std::string folder = slash == 0 ? "/" : plan.archive.substr(0, slash);
  std::string stem(1, '.');
  // "/games/a.zip" gives the folder "/games" and the stem ".a.zip.rewrite-".
  stem.append(plan.archive, slash + 1, kMaxTempStem).append(".rewrite-");
  std::string error;
  std::unique_ptr<platform::OutputFile> out = platform::OutputFile::CreateUnique(folder, stem, &error);
  if (!out) return "a new archive cannot be made beside it: " + error;
  TempFile temp(out->path());
  // Takes over the old archive's read, write and execute bits; the mask drops the special ones.
  platform::SetPermissions(out->path(), plan.unpacked.permissions & 0777);

  std::unique_ptr<ArchiveSink> sink =
      plan.legacy ? OpenLegacyZipSink(out.get()) : OpenLibarchiveSink(format, out.get(), &error);
  if (!sink) return "the new archive cannot be started: " + error;
  Rewriter rewriter(plan, *sink);
  // The file has to be complete, synced and closed before Verify opens it by its path.
  if (!rewriter.WriteAll(&error) || failing("write") || !out->Sync(&error) || !out->Close(&error)) {
    return "writing the new archive failed" + (error.empty() ? "" : ": " + error);
  }
  // The rewriter still refers to the sink, so from here on only its written() may be used.
  sink.reset();
  if (failing("verify") || !Verify(out->path(), format, rewriter.written(), &error)) {
    return error.empty() ? "the new archive does not read back as written" : error;
  }
  // Someone else's change in the meantime wins over ours.
  if (!SameFile(platform::StatusOf(plan.archive), plan.unpacked)) return "it changed while the game ran";
  if (failing("replace") || !platform::ReplaceFile(out->path(), plan.archive, &error)) {
    return "the new archive cannot take the old one's place" + (error.empty() ? "" : ": " + error);
  }
  // Comes after the replacement and not before, so that a failed one still has its temporary file
  // removed.
  temp.Release();
  platform::SyncFolder(folder);
  return "";
}

}  // namespace launcher
