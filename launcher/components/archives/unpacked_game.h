// A game kept in an archive, unpacked for one run: the archive is unpacked
// into a folder of its own under the temporary folder, the file to run is
// chosen, and after the run what the emulator changed goes back into the
// archive as the settings say. The folder goes when this does, unless the
// emulator was not waited for.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "launcher/components/archives/archive_limits.h"
#include "launcher/components/archives/archive_write_back.h"
#include "launcher/components/archives/game_request.h"
#include "launcher/components/archives/unpack_folder.h"
#include "platform/dialog.h"

namespace launcher {

class UnpackedGame;

// `game` when the file was unpacked; `error` when it is an archive that could
// not be; neither when it is no archive at all.
struct UnpackOutcome {
  std::unique_ptr<UnpackedGame> game;
  std::string error;
};

class UnpackedGame {
 public:
  // `progress` shows long unpacking, which it can cancel; nullptr: nothing shown.
  static UnpackOutcome Unpack(const GameRequest& request, const ArchiveLimits& limits,
                              platform::Dialog* progress = nullptr);

  // Host path of the file the emulator is started on.
  const std::string& run_file() const { return run_file_; }
  // Where the archive was unpacked.
  const std::string& folder() const { return content_; }
  // Held by every program started for the game: see UnpackFolder.
  const platform::InUseFile* in_use() const { return folder_->in_use(); }

  // The emulator was started and is waited for: the folder is in use by it
  // too, so a later run leaves it alone while the emulator runs even if this
  // process ended.
  void ShareWith(int64_t emulator_pid);
  // The emulator was started and not waited for: its files stay until a later
  // run finds it ended.
  void LeaveWith(int64_t emulator_pid);

  // After the emulator ended: see WriteBackChanges. What was to go back and
  // did not is moved to a folder of its own under the user's "Recovered"
  // folder (or, when even that fails, the unpacked folder stays).
  // Long writing shows its progress through `dialog` and can be cancelled there.
  std::string WriteBack(const ReZipSettings& settings, platform::Dialog& dialog, const RewriteFault& fault = {});

 private:
  UnpackedGame() = default;
  std::string KeepChanges(const std::vector<std::string>& paths, const std::string& why);
  // A host path under the temporary folder as the user knows it.
  std::string Display(const std::string& host) const;

  std::string display_;
  std::string temp_host_;
  std::string temp_display_;
  std::unique_ptr<UnpackFolder> folder_;
  std::string content_;
  RewritePlan plan_;
  std::string run_file_;
};

}  // namespace launcher
