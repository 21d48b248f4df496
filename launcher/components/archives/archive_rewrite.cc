#include "launcher/components/archives/archive_rewrite.h"

#include <algorithm>
#include <map>
#include <set>

#include "launcher/components/archives/archive_changes.h"
#include "launcher/components/archives/archive_name_storage.h"
#include "launcher/components/archives/libarchive_sink.h"
#include "launcher/components/archives/rewrite_record.h"
#include "launcher/components/archives/zip_writer.h"
#include "platform/file_lock.h"
#include "platform/file_stream.h"
#include "platform/host_path.h"
#include "platform/owned_files.h"
#include "platform/process_status.h"
#include "platform/termination_signals.h"
#include "platform/host_separators.h"

namespace launcher {

namespace {

constexpr size_t kChunk = 64 * 1024;
// Attempts at a temporary name when one is taken (a file an earlier version left).
constexpr int kTempAttempts = 10;

// Checked between pieces of work, so a request to end leaves no half-written file.
bool Stopped(const platform::WorkProgress* progress, std::string* error) {
  if (platform::TerminationRequested()) {
    *error = std::string("the launcher was told to stop (") + platform::TerminationSignalName() + ")";
    return true;
  }
  if (progress && progress->cancelled()) {
    *error = "cancelled by the user";
    return true;
  }
  return false;
}

// "<folder>", "<name>" of a host path.
std::pair<std::string, std::string> SplitPath(const std::string& path) {
  const size_t slash = path.find_last_of(platform::kHostSeparators);
  return {platform::HostParentFolder(path), slash == std::string::npos ? path : path.substr(slash + 1)};
}

// The new archive's file beside the old one, and with `records_folder` its
// note there first (see RewriteRecord).
std::unique_ptr<platform::OutputFile> CreateTemp(const std::string& archive, const std::string& records_folder,
                                                 std::unique_ptr<RewriteRecord>* record, std::string* error) {
  const auto [folder, name] = SplitPath(archive);
  if (records_folder.empty()) {
    return platform::OutputFile::CreateUnique(
        folder, RewriteFileStem(name) + std::to_string(platform::CurrentProcessId()) + "-", error);
  }
  for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
    record->reset();
    if (!(*record = RewriteRecord::Write(records_folder, archive, error))) return nullptr;
    std::unique_ptr<platform::OutputFile> out = platform::OutputFile::CreateNew((*record)->temp_path(), error);
    if (out) return out;
    if (platform::StatusOf((*record)->temp_path()).kind == platform::EntryKind::kMissing) break;
    (*record)->Abandon();  // the name is another's file, never ours to remove
  }
  record->reset();
  return nullptr;
}

// What was written of one entry, to compare the read-back with.
struct Written {
  std::string name;
  bool folder = false;
  uint64_t size = 0;
  uint64_t hash = 0;
};

// FNV-1a: enough to tell a damaged copy from an intact one.
class Hash {
 public:
  void Add(const char* data, size_t size) {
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
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  while (!name.empty() && name.back() == '/') name.pop_back();
  return name;
}

bool SameFile(const platform::FileStatus& a, const platform::FileStatus& b) {
  return a.kind == b.kind && a.size == b.size && a.modified_ns == b.modified_ns && a.device == b.device &&
         a.inode == b.inode;
}

// Removes the temporary file unless the archive took its place.
class TempFile {
 public:
  explicit TempFile(std::string path) : path_(std::move(path)) {}
  ~TempFile() {
    if (!path_.empty()) platform::RemoveTree(path_);
  }
  void Release() { path_.clear(); }

 private:
  std::string path_;
};

// Progress through `progress` for ZipWriter's copies and checks.
CopyStep StepOf(platform::WorkProgress* progress) {
  return [progress](uint64_t bytes, std::string* error) {
    if (Stopped(progress, error)) return false;
    if (progress) progress->Add(bytes);
    return true;
  };
}

class Rewriter {
 public:
  // With `copier` (the sink itself), unchanged zip entries are copied as stored.
  Rewriter(const RewritePlan& plan, ArchiveSink& sink, ZipWriter* copier, platform::WorkProgress* progress)
      : plan_(plan), sink_(sink), copier_(copier), progress_(progress) {}

  bool WriteAll(std::string* error) {
    ArchiveReader reader;
    if (reader.Open(plan_.archive) != ArchiveReader::OpenResult::kOpened) {
      *error = "it can no longer be read" + (reader.error().empty() ? "" : ": " + reader.error());
      return false;
    }
    std::unique_ptr<platform::InputFile> old;
    if (copier_ && !(old = platform::InputFile::Open(plan_.archive, error))) {
      *error = "it can no longer be read: " + *error;
      return false;
    }
    const std::set<size_t> changed(plan_.changed.begin(), plan_.changed.end());
    // Never both a file and a folder of one name: what is there now wins.
    const std::vector<bool> replaced = ReplacedByAdded(plan_.entries, plan_.added);
    ArchiveEntryInfo info;
    size_t next = 0;
    while (next < plan_.entries.size() && reader.Next(&info)) {
      const UnpackedEntry& entry = plan_.entries[next];
      if (info.name != entry.name) continue;  // an unnamed folder, left out when unpacking too
      if (replaced[next++]) continue;
      const uint32_t permissions = info.permissions ? info.permissions : 0644;
      SinkEntry out{entry.name, info.zip_utf8, entry.folder, entry.size, info.modified, permissions};
      if (old && info.zip_record && !changed.count(next - 1)) {
        if (!copier_->Copy(*old, info.name, *info.zip_record, entry.size, entry.crc, StepOf(progress_), error)) {
          return false;
        }
      } else if (entry.folder) {
        if (!Begin(out, error) || !sink_.End(error)) return false;
      } else if (changed.count(next - 1)) {
        if (!CopyFile(out, entry.path, error)) return false;
      } else {
        if (!Begin(out, error) || !Copy(reader, entry.size, error) || !sink_.End(error)) return false;
      }
    }
    if (!reader.error().empty() || next != plan_.entries.size()) {
      *error = reader.error().empty() ? "it changed while the game ran" : "it can no longer be read: " + reader.error();
      return false;
    }
    for (const std::string& path : plan_.added) {
      SinkEntry added;
      added.name = path;
      if (!CopyFile(added, path, error)) return false;
    }
    comment_ = reader.comment();
    return sink_.Finish(comment_, error);
  }

  const std::vector<Written>& written() const { return written_; }
  const std::string& comment() const { return comment_; }

 private:
  bool Begin(const SinkEntry& entry, std::string* error) {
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
        *error = QuotedName(written_.back().name) + " cannot be read";
        return false;
      }
      if (n == 0) break;
      if (Stopped(progress_, error)) return false;
      if (progress_) progress_->Add(static_cast<uint64_t>(n));
      done += static_cast<uint64_t>(n);
      if (done > size) break;
      hash.Add(buffer.data(), static_cast<size_t>(n));
      if (!sink_.Write(buffer.data(), static_cast<size_t>(n), error)) return false;
    }
    if (done != size) {
      *error = QuotedName(written_.back().name) + " changed size while it was being written";
      return false;
    }
    written_.back().size = done;
    written_.back().hash = hash.value();
    return true;
  }

  // The current content of `file` (below the unpacked folder) as `entry`
  // (its name and permissions).
  bool CopyFile(SinkEntry entry, const std::string& file, std::string* error) {
    platform::FileStatus status;
    std::string why;
    std::unique_ptr<platform::InputFile> in = platform::InputFile::OpenBeneath(plan_.folder, file, &status, &why);
    if (!in) {
      *error = "the unpacked file \"" + PrintableName(entry.name) + "\" cannot be read";
      if (!why.empty()) *error += ": " + why;
      return false;
    }
    entry.folder = false;
    entry.size = status.size;
    entry.modified = status.modified_ns / 1000000000;
    return Begin(entry, error) && Copy(*in, status.size, error) && sink_.End(error);
  }

  const RewritePlan& plan_;
  ArchiveSink& sink_;
  ZipWriter* const copier_;
  platform::WorkProgress* const progress_;
  std::vector<Written> written_;
  std::string comment_;
};

// Our own zip: checked by ZipWriter's own reading, and listed by the
// library that unpacks it, every name as written.
bool VerifyOwnZip(const std::string& path, const ZipWriter& writer, const std::string& comment,
                  platform::WorkProgress* progress, std::string* error) {
  if (!VerifyZip(path, writer, comment, StepOf(progress), error)) return false;
  ArchiveReader reader;
  if (reader.Open(path) != ArchiveReader::OpenResult::kOpened || reader.format() != ArchiveFormat::kZip) {
    *error = "the new archive cannot be read back";
    return false;
  }
  ArchiveEntryInfo info;
  size_t listed = 0;
  for (const std::vector<ZipWritten>& written = writer.written(); reader.Next(&info); ++listed) {
    // A name libarchive takes from a Unicode path field is its own.
    if (listed >= written.size() || (info.zip_utf8 && info.name != written[listed].name)) {
      *error = "the new archive does not read back as written (entry \"" + PrintableName(info.name) + "\")";
      return false;
    }
  }
  if (!reader.error().empty() || listed != writer.written().size()) {
    *error = "the new archive does not read back as written" +
             (reader.error().empty() ? std::string() : ": " + reader.error());
    return false;
  }
  return true;
}

// Reads the new archive (7z) back and compares every entry with what was written.
bool Verify(const std::string& path, ArchiveFormat format, const Rewriter& rewriter, platform::WorkProgress* progress,
            std::string* error) {
  const std::vector<Written>& written = rewriter.written();
  ArchiveReader reader;
  if (reader.Open(path) != ArchiveReader::OpenResult::kOpened || reader.format() != format) {
    *error = "the new archive cannot be read back";
    return false;
  }
  // By name, not by position: a writer may store entries in an order of its
  // own (7z puts those without data last).
  std::map<std::string, std::vector<size_t>> unmatched;
  for (size_t i = 0; i < written.size(); ++i) unmatched[written[i].name].push_back(i);
  ArchiveEntryInfo info;
  std::vector<char> buffer(kChunk);
  size_t matched = 0;
  while (reader.Next(&info)) {
    const bool folder = info.type == EntryType::kFolder;
    Hash hash;
    uint64_t size = 0;
    for (int64_t n; (n = reader.Read(buffer.data(), buffer.size())) != 0;) {
      if (n < 0 || Stopped(progress, error)) break;
      if (progress) progress->Add(static_cast<uint64_t>(n));
      hash.Add(buffer.data(), static_cast<size_t>(n));
      size += static_cast<uint64_t>(n);
    }
    if (!error->empty()) return false;
    std::vector<size_t>& same_name = unmatched[Comparable(info.name)];
    auto as_written = std::find_if(same_name.begin(), same_name.end(), [&](size_t i) {
      return folder == written[i].folder && size == written[i].size && hash.value() == written[i].hash;
    });
    if (as_written == same_name.end()) {
      *error = "the new archive does not read back as written (entry \"" + PrintableName(info.name) + "\")";
      return false;
    }
    same_name.erase(as_written);
    ++matched;
  }
  if (!reader.error().empty() || matched != written.size()) {
    *error = "the new archive does not read back as written" +
             (reader.error().empty() ? std::string() : ": " + reader.error());
    return false;
  }
  return true;
}

std::string RefusalFor(const platform::FileStatus& current) {
  // Replacing it would make a read-only archive writable, or someone else's ours.
  if ((current.permissions & 0222) == 0) return "it is read-only";
  if (!platform::OwnedByCurrentUser(current) && platform::CurrentUserId() != 0) return "it belongs to another user";
  return "";
}

}  // namespace

std::string ReplaceRefusal(const std::string& archive) { return RefusalFor(platform::StatusOf(archive)); }

std::string RewriteArchive(const RewritePlan& plan, const RewriteFault& fault, platform::WorkProgress* progress) {
  auto failing = [&](const char* step) { return fault && fault(step); };
  const platform::FileStatus current = platform::StatusOf(plan.archive);
  if (!SameFile(current, plan.unpacked)) return "it changed while the game ran";
  const ArchiveFormat format = plan.legacy ? ArchiveFormat::kZip : plan.format;
  if (!plan.legacy && !CanWriteFormat(format)) {
    return std::string(ArchiveFormatName(format)) + " archives cannot be written";
  }
  if (std::string refusal = RefusalFor(current); !refusal.empty()) return refusal;
  const bool foreign = !platform::OwnedByCurrentUser(current);
  // The caller leaves out what CanStoreAddedName refuses; one that slipped
  // through must not fail halfway or come back under another name.
  for (const std::string& path : plan.added) {
    if (!CanStoreAddedName(plan.format, plan.legacy, path)) {
      return "the added file \"" + PrintableName(path) + "\" has a name " + ArchiveFormatName(format) +
             " archives cannot hold";
    }
  }

  const std::string folder = SplitPath(plan.archive).first;
  std::string error;
  // Declared before the file, so it goes only after the file is gone.
  std::unique_ptr<RewriteRecord> record;
  std::unique_ptr<platform::OutputFile> out = CreateTemp(plan.archive, plan.records, &record, &error);
  if (!out) return "a new archive cannot be made beside it: " + error;
  TempFile temp(out->path());
  platform::SetPermissions(out->path(), plan.unpacked.permissions & 0777);
  if (foreign && !platform::TakeOwnerOf(out->path(), current)) return "it belongs to another user";
  // The group too, where the user may give it (one of theirs); else the user's own.
  if (!foreign) platform::TakeGroupOf(out->path(), current);

  // Zips are ours to write: unchanged entries are copied, not compressed again.
  ZipWriter* zip_writer = nullptr;
  std::unique_ptr<ArchiveSink> sink;
  if (format == ArchiveFormat::kZip) {
    auto own = std::make_unique<ZipWriter>(out.get(), plan.legacy);
    if (!plan.legacy) zip_writer = own.get();
    sink = std::move(own);
  } else {
    sink = OpenLibarchiveSink(format, out.get(), &error);
  }
  if (!sink) return "the new archive cannot be started: " + error;
  Rewriter rewriter(plan, *sink, zip_writer, progress);
  if (!rewriter.WriteAll(&error) || failing("write") || !out->Sync(&error) || !out->Close(&error)) {
    if (progress && progress->cancelled()) return "cancelled by the user";
    return "writing the new archive failed" + (error.empty() ? "" : ": " + error);
  }
  const bool verified =
      !failing("verify") && (format == ArchiveFormat::kZip
                                 ? VerifyOwnZip(out->path(), static_cast<ZipWriter&>(*sink), rewriter.comment(),
                                                progress, &error)
                                 : Verify(out->path(), format, rewriter, progress, &error));
  sink.reset();
  if (!verified) {
    return error.empty() ? "the new archive does not read back as written" : error;
  }
  // Another run of the game that checked at the same moment would replace
  // ours, or we its: one run at a time checks and replaces.
  if (failing("lock")) return "the lock that keeps write-backs apart cannot be taken";
  std::unique_ptr<platform::FileLock> one_at_a_time;
  if (!plan.lock.empty() && !(one_at_a_time = platform::FileLock::Wait(plan.lock, &error))) {
    return "the lock that keeps write-backs apart cannot be taken: " + error;
  }
  // Someone else's change in the meantime wins over ours.
  if (!SameFile(platform::StatusOf(plan.archive), plan.unpacked)) return "it changed while the game ran";
  if (Stopped(progress, &error)) return error;
  if (failing("replace") || !platform::ReplaceFile(out->path(), plan.archive, &error)) {
    return "the new archive cannot take the old one's place" + (error.empty() ? "" : ": " + error);
  }
  one_at_a_time.reset();
  temp.Release();
  platform::SyncFolder(folder);
  return "";
}

uint64_t RewriteBytes(const RewritePlan& plan) {
  const std::set<size_t> changed(plan.changed.begin(), plan.changed.end());
  const std::vector<bool> replaced = ReplacedByAdded(plan.entries, plan.added);
  uint64_t total = 0;
  for (size_t i = 0; i < plan.entries.size(); ++i) {
    if (plan.entries[i].folder || replaced[i]) continue;
    total += changed.count(i) ? platform::StatusOf(plan.folder + "/" + plan.entries[i].path).size : plan.entries[i].size;
  }
  for (const std::string& path : plan.added) total += platform::StatusOf(plan.folder + "/" + path).size;
  // Written once, read back once.
  return 2 * total;
}

bool ArchiveChangedSince(const RewritePlan& plan) { return !SameFile(platform::StatusOf(plan.archive), plan.unpacked); }

}  // namespace launcher
