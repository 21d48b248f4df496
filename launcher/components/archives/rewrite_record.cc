#include "launcher/components/archives/rewrite_record.h"

#include <charconv>
#include <optional>

#include "platform/file_ops.h"
#include "platform/file_stream.h"
#include "platform/host_path.h"
#include "platform/host_separators.h"
#include "platform/owned_files.h"
#include "platform/process_status.h"

namespace launcher {

namespace {

constexpr size_t kMaxTempStem = 200;  // keeps the temporary name within NAME_MAX
constexpr char kTempMark[] = ".rewrite-";
constexpr char kRecordPrefix[] = "rewrite-";
constexpr char kRecordTitle[] = "Quorvel rewrite";
constexpr size_t kUniqueLength = 6;  // the XXXXXX
constexpr size_t kMaxRecord = 64 * 1024;

// "<pid>-XXXXXX" after a known prefix: the writer's process id; nullopt for any other text.
std::optional<int64_t> WriterOf(const std::string& rest) {
  const size_t dash = rest.find('-');
  if (dash == 0 || dash == std::string::npos || rest.size() - dash - 1 != kUniqueLength) return std::nullopt;
  int64_t pid = 0;
  auto [stop, ec] = std::from_chars(rest.data(), rest.data() + dash, pid);
  if (ec != std::errc() || stop != rest.data() + dash) return std::nullopt;
  return pid;
}

// "<title>\n<length>\n<archive>": the length tells a whole note from one
// whose writer was killed while writing it.
std::string RecordText(const std::string& archive) {
  return std::string(kRecordTitle) + "\n" + std::to_string(archive.size()) + "\n" + archive;
}

std::optional<std::string> RecordedArchive(const std::string& text) {
  const std::string title = std::string(kRecordTitle) + "\n";
  if (text.compare(0, title.size(), title) != 0) return std::nullopt;
  const size_t end = text.find('\n', title.size());
  if (end == std::string::npos) return std::nullopt;
  size_t length = 0;
  auto [stop, ec] = std::from_chars(text.data() + title.size(), text.data() + end, length);
  if (ec != std::errc() || stop != text.data() + end || text.size() - end - 1 != length) return std::nullopt;
  return text.substr(end + 1);
}

// The temporary file `suffix` ("<pid>-XXXXXX") names beside `archive`.
std::string TempPath(const std::string& archive, const std::string& suffix) {
  const size_t slash = archive.find_last_of(platform::kHostSeparators);
  const std::string name = slash == std::string::npos ? archive : archive.substr(slash + 1);
  return platform::HostParentFolder(archive) + "/" + RewriteFileStem(name) + suffix;
}

}  // namespace

std::string RewriteFileStem(const std::string& name) {
  std::string stem(1, '.');
  stem.append(name, 0, kMaxTempStem).append(kTempMark);
  return stem;
}

std::unique_ptr<RewriteRecord> RewriteRecord::Write(const std::string& records_folder, const std::string& archive,
                                                    std::string* error) {
  const std::string writer = std::to_string(platform::CurrentProcessId()) + "-";
  std::unique_ptr<platform::OutputFile> out =
      platform::OutputFile::CreateUnique(records_folder, kRecordPrefix + writer, error);
  if (!out) return nullptr;
  const std::string path = out->path();
  // The file shares the note's unique part, so the note names it before it exists.
  const std::string suffix = writer + path.substr(path.size() - kUniqueLength);
  const std::string text = RecordText(archive);
  if (!out->Write(text.data(), text.size(), error) || !out->Close(error)) {
    platform::RemoveTree(path);
    return nullptr;
  }
  return std::unique_ptr<RewriteRecord>(new RewriteRecord(path, TempPath(archive, suffix)));
}

RewriteRecord::~RewriteRecord() {
  // A file that could not be removed stays known, for a later launch to retry.
  if (!path_.empty() && platform::StatusOf(temp_path_).kind == platform::EntryKind::kMissing) {
    platform::RemoveTree(path_);
  }
}

void RewriteRecord::Abandon() {
  platform::RemoveTree(path_);
  path_.clear();
}

void RemoveStaleRewriteFiles(const std::string& records_folder, const std::string& archive) {
  std::optional<std::vector<std::string>> names = platform::ListFolder(records_folder);
  if (!names) return;
  const std::string prefix = kRecordPrefix;
  for (const std::string& entry : *names) {
    if (entry.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string suffix = entry.substr(prefix.size());
    std::optional<int64_t> writer = WriterOf(suffix);
    if (!writer || platform::ProcessIsRunning(*writer)) continue;
    const std::string record = records_folder + "/" + entry;
    std::optional<std::string> text = platform::ReadOwnFile(record, kMaxRecord);
    if (!text) continue;
    std::optional<std::string> recorded = RecordedArchive(*text);
    // A note cut short never had its file made; one of another archive waits for that archive's launch.
    if (recorded && *recorded != archive) continue;
    if (recorded) {
      const std::string temp = TempPath(archive, suffix);
      const platform::FileStatus status = platform::StatusOf(temp);
      if (status.kind == platform::EntryKind::kFile && platform::OwnedByCurrentUser(status)) platform::RemoveTree(temp);
      if (platform::StatusOf(temp).kind != platform::EntryKind::kMissing) continue;
    }
    platform::RemoveTree(record);
  }
}

}  // namespace launcher
