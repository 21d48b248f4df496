#include "launcher/components/archives/archive_write_back.h"

#include <optional>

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

// One archive's write-back, step by step: see WriteBackChanges.
class WriteBack {
 public:
  WriteBack(const std::string& display, RewritePlan& plan, const ReZipSettings& settings, platform::Dialog& dialog,
            const KeepChangesFn& keep)
      : display_(display), plan_(plan), settings_(settings), dialog_(dialog), keep_(keep) {}

  std::string Run(const RewriteFault& fault);

 private:
  bool notify() const { return settings_.notify != kFalse; }
  bool legacy() const { return settings_.legacy != kFalse; }
  std::vector<std::string> Names(const std::vector<size_t>& found) const;
  std::vector<std::string> Paths(const ArchiveChanges& found) const;

  // Nothing that was to go back is lost: it is kept before anything is said.
  std::string Failed(const std::string& reason, const std::vector<std::string>& kept, const std::string& list);
  // This run's own changes, told from the files as they were unpacked.
  ArchiveChanges OwnChanges() const;
  // They are kept for `reason`; "" when there are none.
  std::string KeepOwn(const std::string& reason);
  // The result when the archive itself stops the write-back: gone, or changed.
  std::optional<std::string> ArchiveGoneOrChanged();
  // Why the archive cannot be written at all; "" when it can.
  std::string CannotWrite() const;
  std::string Unwritable(const std::string& reason, ArchiveChanges& changes, const std::vector<std::string>& changed);
  // Drops the added files that are not to go in; true when the user was asked.
  bool ChooseAdded(ArchiveChanges& changes);
  // Takes out the added files whose names the archive cannot hold.
  std::vector<std::string> TakeUnstorable(ArchiveChanges& changes) const;
  std::string NotHeld(const std::vector<std::string>& unstorable);
  std::string OnlyUnstorable(const std::vector<std::string>& unstorable);
  bool ConfirmWrite(bool asked_about_added, const ArchiveChanges& changes, const std::string& list);
  std::string Rewrite(const ArchiveChanges& changes, const std::vector<std::string>& unstorable,
                      const std::string& list, const RewriteFault& fault);

  const std::string& display_;
  RewritePlan& plan_;
  const ReZipSettings& settings_;
  platform::Dialog& dialog_;
  const KeepChangesFn& keep_;
};

std::string WriteBack::Run(const RewriteFault& fault) {
  if (std::optional<std::string> ended = ArchiveGoneOrChanged()) return *ended;
  ArchiveChanges changes = FindChanges(plan_.archive, plan_.folder, plan_.entries);
  if (!changes.ok) return Failed("it " + changes.error, Paths(ChangesSinceUnpacked(plan_.folder, plan_.entries)), "");
  const std::vector<std::string> changed = Names(changes.changed);
  if (const std::string reason = CannotWrite(); !reason.empty()) return Unwritable(reason, changes, changed);

  const bool asked_about_added = ChooseAdded(changes);
  const std::vector<std::string> unstorable = TakeUnstorable(changes);
  if (changes.changed.empty() && changes.added.empty()) return OnlyUnstorable(unstorable);
  const std::string list = ChangeList(changed, changes.added);
  if (!ConfirmWrite(asked_about_added, changes, list)) return "";
  return Rewrite(changes, unstorable, list, fault);
}

std::vector<std::string> WriteBack::Names(const std::vector<size_t>& found) const {
  std::vector<std::string> all;
  for (size_t i : found) all.push_back(plan_.entries[i].path);
  return all;
}

std::vector<std::string> WriteBack::Paths(const ArchiveChanges& found) const {
  std::vector<std::string> all = Names(found.changed);
  all.insert(all.end(), found.added.begin(), found.added.end());
  return all;
}

std::string WriteBack::Failed(const std::string& reason, const std::vector<std::string>& kept,
                              const std::string& list) {
  std::string text = "Nothing was written back into " + display_ + ": " + reason;
  if (!kept.empty()) text += "; " + keep_(kept, reason);
  // A launcher told to stop ends without waiting for anyone to read a box.
  if (notify() && !platform::TerminationRequested()) Tell(dialog_, text + list, platform::DialogIcon::kWarning);
  return text;
}

ArchiveChanges WriteBack::OwnChanges() const {
  ArchiveChanges own = ChangesSinceUnpacked(plan_.folder, plan_.entries);
  if (settings_.additional == kReZipIgnore) own.added.clear();
  return own;
}

std::string WriteBack::KeepOwn(const std::string& reason) {
  const ArchiveChanges own = OwnChanges();
  if (own.changed.empty() && own.added.empty()) return std::string();
  return Failed(reason, Paths(own), ChangeList(Names(own.changed), own.added));
}

std::optional<std::string> WriteBack::ArchiveGoneOrChanged() {
  if (MediumGone(plan_)) {
    const ArchiveChanges own = OwnChanges();
    // Asked for only when there is something to write.
    if ((!own.changed.empty() || !own.added.empty()) && !MediumBack(dialog_, display_, plan_)) {
      return KeepOwn("its medium is gone (" + FolderOf(display_) + " no longer exists)");
    }
  }
  // Another run of the game, or someone else, wrote it meanwhile.
  if (ArchiveChangedSince(plan_)) return KeepOwn("it changed while the game ran; the archive was left as it was");
  return std::nullopt;
}

std::string WriteBack::CannotWrite() const {
  if (!legacy() && !CanWriteFormat(plan_.format)) {
    return std::string(ArchiveFormatName(plan_.format)) +
           " archives cannot be written (ReZipLegacy=1 in Settings.ini would rewrite it as a zip archive)";
  }
  if (std::string refusal = ReplaceRefusal(plan_.archive); !refusal.empty()) {
    return refusal + "; the archive was left as it was";
  }
  return "";
}

std::string WriteBack::Unwritable(const std::string& reason, ArchiveChanges& changes,
                                  const std::vector<std::string>& changed) {
  // Nothing can be written, so nothing is asked: only say what is lost.
  if (settings_.additional != kReZipZip && settings_.additional != kReZipAsk) changes.added.clear();
  if (changes.changed.empty() && changes.added.empty()) return "";
  return Failed(reason, Paths(changes), ChangeList(changed, changes.added));
}

// Added files are asked about first: without them there may be nothing to write.
bool WriteBack::ChooseAdded(ArchiveChanges& changes) {
  if (changes.added.empty()) return false;
  bool take = settings_.additional == kReZipZip;
  const bool ask = settings_.additional == kReZipAsk;
  if (ask) {
    const size_t count = changes.added.size();
    take = AskYesNo(dialog_,
                    "The game added " + std::to_string(count) + " new file" + (count == 1 ? "" : "s") + ":" +
                        NameList(changes.added) + "\n\nAdd " + (count == 1 ? "it" : "them") + " to " + display_ + "?",
                    platform::DialogAnswer::kNo);
  }
  if (!take) changes.added.clear();
  return ask;
}

// Added files whose names the archive cannot hold stay out of it, and are
// kept with what could not go back; everything else still goes in.
std::vector<std::string> WriteBack::TakeUnstorable(ArchiveChanges& changes) const {
  std::vector<std::string> unstorable;
  std::erase_if(changes.added, [&](const std::string& path) {
    if (CanStoreAddedName(plan_.format, legacy(), path)) return false;
    unstorable.push_back(path);
    return true;
  });
  return unstorable;
}

std::string WriteBack::NotHeld(const std::vector<std::string>& unstorable) {
  const size_t count = unstorable.size();
  std::string names;
  for (size_t i = 0; i < count && i < kListedNames; ++i) {
    names += (i ? ", \"" : "\"") + PrintableName(unstorable[i]) + "\"";
  }
  if (count > kListedNames) names += " and " + std::to_string(count - kListedNames) + " more";
  return "Not written back into " + display_ + ", which cannot hold the name" + (count == 1 ? "" : "s") + " of " +
         names + "; " + keep_(unstorable, std::string("the archive cannot hold the name") + (count == 1 ? "" : "s"));
}

std::string WriteBack::OnlyUnstorable(const std::vector<std::string>& unstorable) {
  if (unstorable.empty()) return "";
  const std::string text = NotHeld(unstorable);
  if (notify()) Tell(dialog_, text, platform::DialogIcon::kWarning);
  return text;
}

bool WriteBack::ConfirmWrite(bool asked_about_added, const ArchiveChanges& changes, const std::string& list) {
  // A Yes to adding files that are all there is to write needs no second question.
  if (settings_.ask == kFalse || (asked_about_added && changes.changed.empty())) return true;
  return AskYesNo(dialog_, "Write the changes back into " + display_ + "?" + list, platform::DialogAnswer::kYes);
}

std::string WriteBack::Rewrite(const ArchiveChanges& changes, const std::vector<std::string>& unstorable,
                               const std::string& list, const RewriteFault& fault) {
  plan_.legacy = legacy();
  plan_.changed = changes.changed;
  plan_.added = changes.added;
  // From here a request to end the launcher waits for the archive to be whole again.
  platform::HeldTermination held;
  std::string error;
  platform::WorkProgress progress;
  progress.Expect(RewriteBytes(plan_));
  platform::RunWithProgress(&dialog_, {kArchiveBoxTitle, "Writing changes back into " + display_}, progress,
                            [&] { error = RewriteArchive(plan_, fault, &progress); });
  if (!error.empty()) {
    std::vector<std::string> kept = Paths(changes);
    kept.insert(kept.end(), unstorable.begin(), unstorable.end());
    return Failed(error + "; the archive was left as it was", kept, list);
  }
  const std::string left_out = unstorable.empty() ? "" : NotHeld(unstorable);
  if (notify() && !platform::TerminationRequested()) {
    std::string text = "Written back into " + display_ + ":" + list;
    if (plan_.legacy && plan_.format != ArchiveFormat::kZip) {
      text += "\n\nIt is now a zip archive (it was " + std::string(ArchiveFormatName(plan_.format)) + ").";
    }
    if (!left_out.empty()) text += "\n\n" + left_out;
    Tell(dialog_, text, left_out.empty() ? platform::DialogIcon::kInformation : platform::DialogIcon::kWarning);
  }
  return left_out;
}

}  // namespace

std::string WriteBackChanges(const std::string& display, RewritePlan plan, const ReZipSettings& settings,
                             platform::Dialog& dialog, const KeepChangesFn& keep, const RewriteFault& fault) {
  if (settings.games == kFalse) return "";
  return WriteBack(display, plan, settings, dialog, keep).Run(fault);
}

}  // namespace launcher
