/*
 * Turns a game archive into a folder of unpacked files with one of them picked to run, and later
 * hands that folder over or writes changes back. Unpack builds the object step by step and gives
 * it out only when each step succeeded; the plan it records is what WriteBack works from, and
 * LeaveWith needs the folder it created. An outcome with neither game nor error means the file is
 * not an archive.
 */
#include "launcher/components/unpacked_game.h"

#include "launcher/components/archive_reader.h"
#include "launcher/components/archive_unpack.h"
#include "launcher/components/file_to_run.h"
#include "platform/file_ops.h"

namespace launcher {

UnpackOutcome UnpackedGame::Unpack(const UnpackRequest& request) {
  UnpackOutcome outcome;
  auto fail = [&](const std::string& text) {
    outcome.game.reset();
    outcome.error = "The archive " + request.display + " " + text;
    // The lambda only refers to outcome, so without the explicit move this return would be a copy.
    return std::move(outcome);
  };

  // Written back to where the data lives, not over a link pointing there.
  std::optional<std::string> archive = platform::RealPath(request.archive);
  if (!archive) return fail("cannot be found");
  // Taken before the archive is read, so the plan describes the file as it was before unpacking
  // began.
  const platform::FileStatus status = platform::StatusOf(*archive);

  ArchiveReader reader;
  switch (reader.Open(*archive)) {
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
  // Held locally until the end: an early return through fail destroys it along with its folder_
  // member.
  std::unique_ptr<UnpackedGame> game(new UnpackedGame());
  game->display_ = request.display;
  std::string error;
  game->folder_ = UnpackFolder::Create(request.temp_folder, &error);
  if (!game->folder_) return fail("cannot be unpacked: " + error);
  game->content_ = game->folder_->content();

  UnpackResult unpacked = UnpackArchive(reader, game->content_, request.limits);
  if (!unpacked.ok) return fail(unpacked.error);
  std::optional<size_t> chosen = ChooseFileToRun(unpacked.entries, request.file_to_run, request.filename_index, &error);
  if (!chosen) return fail(error);
  // The chosen index points into unpacked.entries, so the path must be built before the entries
  // are moved into the plan below.
  game->run_file_ = game->content_ + "/" + unpacked.entries[*chosen].path;

  game->plan_.archive = *archive;
  game->plan_.unpacked = status;
  game->plan_.format = reader.format();
  game->plan_.folder = game->content_;
  game->plan_.entries = std::move(unpacked.entries);
  outcome.game = std::move(game);
  return outcome;
}

void UnpackedGame::LeaveWith(int64_t emulator_pid) { folder_->HandOver(emulator_pid); }

std::string UnpackedGame::WriteBack(const ReZipSettings& settings, platform::Dialog& dialog,
                                    const RewriteFault& fault) {
  return WriteBackChanges(display_, plan_, settings, dialog, fault);
}

}  // namespace launcher
