#include "launcher/components/archives/unpacked_game.h"

#include "launcher/components/archives/archive_reader.h"
#include "launcher/components/archives/archive_recovery.h"
#include "launcher/components/archives/archive_unpack.h"
#include "launcher/components/archives/file_to_run.h"
#include "launcher/components/archives/rewrite_record.h"
#include "launcher/components/archives/temp_display.h"
#include "launcher/components/archives/unpack_record.h"
#include "platform/file_ops.h"
#include "platform/host_path.h"

namespace launcher {

namespace {

// The bytes the archive's headers promise, read from a second look at it
// while the unpacking runs. Left unknown for RAR, where passing over an
// entry of a solid archive means unpacking it.
void ExpectUnpacked(const std::string& archive, ArchiveFormat format, platform::WorkProgress& work) {
  if (format == ArchiveFormat::kRar) return;
  ArchiveReader reader;
  if (reader.Open(archive) != ArchiveReader::OpenResult::kOpened) return;
  uint64_t total = 0;
  for (ArchiveEntryInfo info; reader.Next(&info);) {
    if (work.finished() || work.cancelled()) return;
    if (info.type != EntryType::kFile) continue;
    if (info.size < 0) return;
    total += static_cast<uint64_t>(info.size);
  }
  if (reader.error().empty()) work.Expect(total);
}

}  // namespace

UnpackOutcome UnpackedGame::Unpack(const GameRequest& request, const ArchiveLimits& limits,
                                   platform::Dialog* progress_box) {
  UnpackOutcome outcome;
  auto fail = [&](const std::string& text) {
    outcome.game.reset();
    outcome.error = "The archive " + request.display + " " + text;
    return std::move(outcome);
  };

  // Not known to be an archive yet: named as the game file it is.
  if (request.file.empty()) return {nullptr, "The game file " + request.display + " cannot be found"};
  const std::string& archive = request.file;
  // Taken now, not when the file was found: an earlier run's write-back may
  // have replaced it since.
  const platform::FileStatus status = platform::StatusOf(archive);

  ArchiveReader reader;
  switch (reader.Open(archive)) {
    case ArchiveReader::OpenResult::kNotAnArchive:
      return outcome;
    case ArchiveReader::OpenResult::kFailed:
      // Not known to be an archive at all.
      return {nullptr, "The game file " + request.display + " " + reader.error()};
    case ArchiveReader::OpenResult::kOpened:
      break;
  }

  // Only an archive needs the temporary folder, so only now is its absence an error.
  if (request.temp_folder.empty()) {
    return fail("cannot be unpacked: the temporary folder \"" + request.temp_display + "\" does not exist");
  }
  std::unique_ptr<UnpackedGame> game(new UnpackedGame());
  game->display_ = request.display;
  game->temp_display_ = request.temp_display;
  std::string error;
  game->folder_ = UnpackFolder::Create(request.temp_folder, &error);
  if (!game->folder_) return fail("cannot be unpacked: " + error);
  // What a launcher killed while writing this archive back left beside it,
  // found through its notes: the archive's own folder may be huge.
  const std::string own = platform::HostParentFolder(game->folder_->path());
  RemoveStaleRewriteFiles(own, archive);
  game->temp_host_ = game->folder_->temp();
  game->content_ = game->folder_->content();

  UnpackResult unpacked;
  platform::WorkProgress progress;
  platform::RunWithProgress(
      progress_box, {kArchiveBoxTitle, "Unpacking " + request.display}, progress,
      [&] { unpacked = UnpackArchive(reader, game->content_, limits, &progress); },
      [&](platform::WorkProgress& work) { ExpectUnpacked(archive, reader.format(), work); });
  if (unpacked.cancelled) {
    outcome.game.reset();
    outcome.error = "The launch was cancelled by the user while " + request.display + " was being unpacked";
    return outcome;
  }
  if (!unpacked.ok) return fail(unpacked.error);
  std::optional<size_t> chosen = ChooseFileToRun(unpacked.entries, request.file_to_run, request.filename_index, &error);
  if (!chosen) return fail(error);
  game->run_file_ = game->content_ + "/" + unpacked.entries[*chosen].path;
  const UnpackRecord record{request.display, status, reader.format(), unpacked.entries};
  if (!game->folder_->MarkUnpacked(archive, UnpackRecordText(record)))
    return fail("cannot be unpacked: " + game->folder_->path() + " cannot be written");

  game->plan_.archive = archive;
  game->plan_.unpacked = status;
  game->plan_.format = reader.format();
  game->plan_.folder = game->content_;
  game->plan_.lock = WriteBackLock(game->folder_->path());
  game->plan_.records = own;
  game->plan_.entries = std::move(unpacked.entries);
  outcome.game = std::move(game);
  return outcome;
}

void UnpackedGame::ShareWith(int64_t emulator_pid) { folder_->AddUser(emulator_pid); }

void UnpackedGame::LeaveWith(int64_t emulator_pid) { folder_->HandOver(emulator_pid); }

std::string UnpackedGame::WriteBack(const ReZipSettings& settings, platform::Dialog& dialog,
                                    const RewriteFault& fault) {
  auto keep = [this](const std::vector<std::string>& paths, const std::string& why) { return KeepChanges(paths, why); };
  return WriteBackChanges(display_, plan_, settings, dialog, keep, fault);
}

std::string UnpackedGame::KeepChanges(const std::vector<std::string>& paths, const std::string& why) {
  std::string error;
  std::optional<std::string> kept = launcher::KeepChanges(folder_->path(), plan_.archive, content_, paths, why, &error);
  if (kept && error.empty()) return "the changes are kept in " + Display(*kept);
  // Never removed while it holds what could not be kept elsewhere; a later run tries again.
  folder_->Keep();
  if (kept) {
    return "the changes are kept in " + Display(*kept) + " and, where they could not be moved (" + error + "), in " +
           Display(content_);
  }
  return "the changes are kept in " + Display(content_) + " (" + error + ")";
}

std::string UnpackedGame::Display(const std::string& host) const {
  return TempDisplay(host, temp_host_, temp_display_);
}

}  // namespace launcher
