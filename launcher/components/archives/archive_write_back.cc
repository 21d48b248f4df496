#include "launcher/components/archives/archive_write_back.h"

#include "launcher/components/archives/archive_changes.h"
#include "launcher/components/archives/archive_name_storage.h"
#include "platform/file_ops.h"
#include "platform/host_path.h"
#include "platform/termination_signals.h"

namespace launcher {

namespace {

constexpr size_t kListedNames = 10;

std::string NameList(const std::vector<std::string>& names) {
  std::string text;
  for (size_t i = 0; i < names.size() && i < kListedNames; ++i) text += "\n  " + PrintableName(names[i]);
  if (names.size() > kListedNames) text += "\n  ... and " + std::to_string(names.size() - kListedNames) + " more";
  return text;
}

std::string ChangeList(const std::vector<std::string>& changed, const std::vector<std::string>& added) {
  std::string text;
  if (!changed.empty()) text += "\n\nChanged:" + NameList(changed);
  if (!added.empty()) text += "\n\nAdded:" + NameList(added);
  return text;
}

bool AskYesNo(platform::Dialog& dialog, const std::string& text, platform::DialogAnswer default_answer) {
  const platform::MessageBox box{text, kArchiveBoxTitle, platform::DialogIcon::kNone,
                                 platform::DialogButtons::kYesNo, default_answer};
  return dialog.Show(box) == platform::DialogAnswer::kYes;
}

// The archive is gone with the folder it was in: a pulled USB stick, an
// unmounted share. Not a change anyone made to it.
bool MediumGone(const RewritePlan& plan) {
  return platform::StatusOf(plan.archive).kind == platform::EntryKind::kMissing &&
         platform::StatusOf(platform::HostParentFolder(plan.archive)).kind == platform::EntryKind::kMissing;
}

// The folder of `display` (a Windows path, or a host one), as a person on
// this system finds it.
std::string FolderOf(const std::string& display) {
  const size_t end = display.find_last_of("\\/");
  if (end == std::string::npos) return display;
  return platform::PathWithHost(display.substr(0, end == 2 && display[1] == ':' ? end + 1 : end));
}

// Asks for the medium back until it is there or the user gives up; true
// when it is back.
bool MediumBack(platform::Dialog& dialog, const std::string& display, const RewritePlan& plan) {
  while (MediumGone(plan)) {
    if (platform::TerminationRequested()) return false;
    const platform::MessageBox box{
        "The changes cannot be written back into " + display + ": its medium is gone (" + FolderOf(display) +
            " no longer exists).\n\nPut it back and choose Retry, or Cancel to keep the changes in the "
            "recovery folder.",
        kArchiveBoxTitle, platform::DialogIcon::kWarning, platform::DialogButtons::kRetryCancel,
        platform::DialogAnswer::kCancel};
    if (dialog.Show(box) != platform::DialogAnswer::kRetry) return false;
  }
  return true;
}

void Tell(platform::Dialog& dialog, const std::string& text, platform::DialogIcon icon) {
  dialog.Show({text, kArchiveBoxTitle, icon, platform::DialogButtons::kOk, platform::DialogAnswer::kOk});
}

}  // namespace

std::string WriteBackChanges(const std::string& display, RewritePlan plan, const ReZipSettings& settings,
                             platform::Dialog& dialog, const KeepChangesFn& keep, const RewriteFault& fault) {
  if (settings.games == kFalse) return "";
  const bool notify = settings.notify != kFalse;
  // Nothing that was to go back is lost: it is kept before anything is said.
  auto failed = [&](const std::string& reason, const std::vector<std::string>& kept, const std::string& list) {
    std::string text = "Nothing was written back into " + display + ": " + reason;
    if (!kept.empty()) text += "; " + keep(kept, reason);
    // A launcher told to stop ends without waiting for anyone to read a box.
    if (notify && !platform::TerminationRequested()) Tell(dialog, text + list, platform::DialogIcon::kWarning);
    return text;
  };

  auto paths = [&](const ArchiveChanges& found) {
    std::vector<std::string> all;
    for (size_t i : found.changed) all.push_back(plan.entries[i].path);
    all.insert(all.end(), found.added.begin(), found.added.end());
    return all;
  };
  auto names = [&](const std::vector<size_t>& found) {
    std::vector<std::string> all;
    for (size_t i : found) all.push_back(plan.entries[i].path);
    return all;
  };
  // This run's own changes, told from the files as they were unpacked.
  auto own_changes = [&] {
    ArchiveChanges own = ChangesSinceUnpacked(plan.folder, plan.entries);
    if (settings.additional == kReZipIgnore) own.added.clear();
    return own;
  };
  // They are kept for `reason`; "" when there are none.
  auto keep_own = [&](const std::string& reason) {
    const ArchiveChanges own = own_changes();
    if (own.changed.empty() && own.added.empty()) return std::string();
    return failed(reason, paths(own), ChangeList(names(own.changed), own.added));
  };
  if (MediumGone(plan)) {
    const ArchiveChanges own = own_changes();
    // Asked for only when there is something to write.
    if ((!own.changed.empty() || !own.added.empty()) && !MediumBack(dialog, display, plan)) {
      return keep_own("its medium is gone (" + FolderOf(display) + " no longer exists)");
    }
  }
  // Another run of the game, or someone else, wrote it meanwhile.
  if (ArchiveChangedSince(plan)) return keep_own("it changed while the game ran; the archive was left as it was");
  ArchiveChanges changes = FindChanges(plan.archive, plan.folder, plan.entries);
  if (!changes.ok) return failed("it " + changes.error, paths(ChangesSinceUnpacked(plan.folder, plan.entries)), "");
  const std::vector<std::string> changed = names(changes.changed);
  auto with_added = [&] { return paths(changes); };

  const bool legacy = settings.legacy != kFalse;
  std::string cannot_write;
  if (!legacy && !CanWriteFormat(plan.format)) {
    cannot_write = std::string(ArchiveFormatName(plan.format)) +
                   " archives cannot be written (ReZipLegacy=1 in Settings.ini would rewrite it as a zip archive)";
  } else if (std::string refusal = ReplaceRefusal(plan.archive); !refusal.empty()) {
    cannot_write = refusal + "; the archive was left as it was";
  }
  if (!cannot_write.empty()) {
    // Nothing can be written, so nothing is asked: only say what is lost.
    if (settings.additional != kReZipZip && settings.additional != kReZipAsk) changes.added.clear();
    if (changes.changed.empty() && changes.added.empty()) return "";
    return failed(cannot_write, with_added(), ChangeList(changed, changes.added));
  }

  // Added files are asked about first: without them there may be nothing to write.
  bool asked_about_added = false;
  if (!changes.added.empty()) {
    bool take = settings.additional == kReZipZip;
    if (settings.additional == kReZipAsk) {
      take = AskYesNo(dialog,
                      "The game added " + std::to_string(changes.added.size()) + " new file" +
                          (changes.added.size() == 1 ? "" : "s") + ":" + NameList(changes.added) + "\n\nAdd " +
                          (changes.added.size() == 1 ? "it" : "them") + " to " + display + "?",
                      platform::DialogAnswer::kNo);
      asked_about_added = true;
    }
    if (!take) changes.added.clear();
  }
  // Added files whose names the archive cannot hold stay out of it, and are
  // kept with what could not go back; everything else still goes in.
  std::vector<std::string> unstorable;
  std::erase_if(changes.added, [&](const std::string& path) {
    if (CanStoreAddedName(plan.format, legacy, path)) return false;
    unstorable.push_back(path);
    return true;
  });
  auto not_held = [&] {
    std::string names;
    for (size_t i = 0; i < unstorable.size() && i < kListedNames; ++i) {
      names += (i ? ", \"" : "\"") + PrintableName(unstorable[i]) + "\"";
    }
    if (unstorable.size() > kListedNames) names += " and " + std::to_string(unstorable.size() - kListedNames) + " more";
    return "Not written back into " + display + ", which cannot hold the name" + (unstorable.size() == 1 ? "" : "s") +
           " of " + names + "; " +
           keep(unstorable, std::string("the archive cannot hold the name") + (unstorable.size() == 1 ? "" : "s"));
  };
  if (changes.changed.empty() && changes.added.empty()) {
    if (unstorable.empty()) return "";
    const std::string text = not_held();
    if (notify) Tell(dialog, text, platform::DialogIcon::kWarning);
    return text;
  }
  const std::string list = ChangeList(changed, changes.added);

  // A Yes to adding files that are all there is to write needs no second question.
  if (settings.ask != kFalse && !(asked_about_added && changes.changed.empty()) &&
      !AskYesNo(dialog, "Write the changes back into " + display + "?" + list, platform::DialogAnswer::kYes)) {
    return "";
  }

  plan.legacy = legacy;
  plan.changed = changes.changed;
  plan.added = changes.added;
  // From here a request to end the launcher waits for the archive to be whole again.
  platform::HeldTermination held;
  std::string error;
  platform::WorkProgress progress;
  progress.Expect(RewriteBytes(plan));
  platform::RunWithProgress(&dialog, {kArchiveBoxTitle, "Writing changes back into " + display}, progress,
                            [&] { error = RewriteArchive(plan, fault, &progress); });
  if (!error.empty()) {
    std::vector<std::string> kept = with_added();
    kept.insert(kept.end(), unstorable.begin(), unstorable.end());
    return failed(error + "; the archive was left as it was", kept, list);
  }
  const std::string left_out = unstorable.empty() ? "" : not_held();
  if (notify && !platform::TerminationRequested()) {
    std::string text = "Written back into " + display + ":" + list;
    if (legacy && plan.format != ArchiveFormat::kZip) {
      text += "\n\nIt is now a zip archive (it was " + std::string(ArchiveFormatName(plan.format)) + ").";
    }
    if (!left_out.empty()) text += "\n\n" + left_out;
    Tell(dialog, text, left_out.empty() ? platform::DialogIcon::kInformation : platform::DialogIcon::kWarning);
  }
  return left_out;
}

}  // namespace launcher
