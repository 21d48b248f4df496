#include "launcher/components/archives/leftover_folders.h"

#include <optional>
#include <vector>

#include "launcher/components/archives/archive_changes.h"
#include "launcher/components/archives/archive_recovery.h"
#include "launcher/components/archives/temp_display.h"
#include "launcher/components/archives/unpack_folder.h"
#include "launcher/components/archives/unpack_record.h"
#include "platform/file_ops.h"
#include "platform/host_path.h"

namespace launcher {

namespace {

constexpr char kNotWrittenBack[] = "the run that unpacked it ended without writing back";
constexpr char kChangedSince[] = "it changed after the run that unpacked it; the archive was left as it was";
// Its medium may be out, or it was moved or removed.
constexpr char kGoneSince[] = "it could not be found after the run that unpacked it";
constexpr char kReportTitle[] = "Earlier run";

class Leftover {
 public:
  Leftover(const LeftoverFolder& found, const EarlierRuns& earlier)
      : found_(found), earlier_(earlier), content_(found.path + "/game") {
    const std::string own = platform::HostParentFolder(found.path);
    temp_host_ = platform::HostParentFolder(own);
    if (std::optional<UnpackRecord> record = ParseUnpackRecord(found.record)) record_ = std::move(*record);
  }

  // False when the folder must stay: what it holds could not all be kept.
  bool Clear() {
    // A folder whose archive was never wholly unpacked held no game yet.
    if (found_.archive.empty()) return true;
    if (record_ && earlier_.settings.games != kFalse && earlier_.dialog) {
      RewritePlan plan = Plan();
      if (!ArchiveChangedSince(plan)) {
        // The same file: its permissions and owner as they are now go to the
        // new one, and the last check before replacing it still tells a
        // change from now on by what the record says.
        const platform::FileStatus now = platform::StatusOf(plan.archive);
        plan.unpacked.permissions = now.permissions;
        plan.unpacked.owner = now.owner;
        plan.unpacked.group = now.group;
        return WriteBack(std::move(plan));
      }
      const bool gone = platform::StatusOf(plan.archive).kind == platform::EntryKind::kMissing;
      return Keep(gone ? kGoneSince : kChangedSince);
    }
    return Keep(kNotWrittenBack);
  }

 private:
  RewritePlan Plan() const {
    RewritePlan plan;
    plan.archive = found_.archive;
    plan.unpacked = record_->archive;
    plan.format = record_->format;
    plan.folder = content_;
    plan.entries = record_->entries;
    plan.lock = WriteBackLock(found_.path);
    plan.records = platform::HostParentFolder(found_.path);
    return plan;
  }

  std::string Name() const { return record_ ? record_->display : found_.archive; }

  bool WriteBack(RewritePlan plan) {
    // Another launch starting meanwhile must not take the same folder.
    if (!ClaimLeftoverFolder(found_.path)) return Keep(kNotWrittenBack);
    bool all_kept = true;
    auto keep = [&](const std::vector<std::string>& paths, const std::string& why) {
      std::string error;
      std::optional<std::string> kept = KeepChanges(found_.path, found_.archive, content_, paths, why, &error);
      all_kept = all_kept && kept && error.empty();
      if (kept) return "the changes are kept in " + Display(*kept) + (error.empty() ? "" : " (" + error + ")");
      return "the changes are kept in " + Display(content_) + " (" + error + ")";
    };
    const std::string text = WriteBackChanges(Name(), std::move(plan), earlier_.settings, *earlier_.dialog, keep);
    Report(Name() + ": " + (text.empty() ? "written back as the settings say" : text));
    return all_kept;
  }

  bool Keep(const std::string& why) {
    std::vector<std::string> changed = FilesNotInArchive(found_.archive, content_);
    if (changed.empty()) return true;
    std::string error;
    std::optional<std::string> kept = KeepChanges(found_.path, found_.archive, content_, changed, why, &error);
    // Kept for a later try when the changes cannot be moved.
    if (!kept) {
      Report(Name() + ": changes from an earlier run could not be kept (" + error + "); they stay in " +
             Display(content_));
      return false;
    }
    const std::string text = Name() + ": changes from an earlier run were kept in " + Display(*kept) + " (" + why +
                             ")" + (error.empty() ? "" : "; some stay in " + Display(content_) + " (" + error + ")");
    Report(text);
    if (earlier_.settings.notify != kFalse && earlier_.dialog) {
      earlier_.dialog->Show({text, kArchiveBoxTitle, platform::DialogIcon::kWarning, platform::DialogButtons::kOk,
                             platform::DialogAnswer::kOk});
    }
    return error.empty();
  }

  void Report(const std::string& text) const {
    if (earlier_.report) earlier_.report(kReportTitle, text);
  }

  std::string Display(const std::string& host) const { return TempDisplay(host, temp_host_, earlier_.temp_display); }

  const LeftoverFolder& found_;
  const EarlierRuns& earlier_;
  const std::string content_;
  std::string temp_host_;
  std::optional<UnpackRecord> record_;
};

}  // namespace

void ClearLeftoverFolders(const std::string& temp_host, const EarlierRuns& earlier) {
  for (const LeftoverFolder& found : FindLeftoverFolders(temp_host)) {
    if (Leftover(found, earlier).Clear()) platform::RemoveTree(found.path);
  }
}

}  // namespace launcher
