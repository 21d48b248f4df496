/*
 * Checks the notes of temporary files against real folders: first the life of one note, from Write
 * to the destructor, then a clean-up over notes and files in many states. Both tests keep notes in
 * Own and archives in Games, so what happens beside the archive can be told from what happens to
 * the notes. The clean-up is called once, with every case already in place.
 */
#include "launcher/components/archives/rewrite_record.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "launcher/components/archives/test_own_folder.h"
#include "platform/file_ops.h"
#include "platform/folder_listings.h"
#include "platform/process_status.h"
#include "platform/test_folder.h"

namespace launcher {
namespace {

namespace fs = std::filesystem;

// Spells the note's format out by hand, so a change to what Write stores shows up here: for
// "/g/a.zip" it gives the title, 8 and the path, each on its own line.
std::string Note(const std::string& archive) {
  return "Quorvel rewrite\n" + std::to_string(archive.size()) + "\n" + archive;
}

TEST(RewriteRecordTest, ANoteNamesTheFileBesideTheArchiveUntilItIsGone) {
  platform::TestFolder t;
  t.MakeFolder("Own");
  const std::string archive = t.Write("Games/Game.zip", "zip");
  std::string error;
  std::string note, temp;
  {
    std::unique_ptr<RewriteRecord> record = RewriteRecord::Write(t / "Own", archive, &error);
    ASSERT_TRUE(record) << error;
    std::vector<std::string> notes;
    for (const auto& e : fs::directory_iterator(t / "Own")) notes.push_back(e.path().filename().string());
    ASSERT_EQ(notes.size(), 1u);
    note = t / ("Own/" + notes[0]);
    const std::string suffix = notes[0].substr(std::string("rewrite-").size());
    // Without its last 6 characters the suffix is the process id and a dash: "4242-abCDef" leaves
    // "4242-".
    EXPECT_EQ(suffix.substr(0, suffix.size() - 6), std::to_string(platform::CurrentProcessId()) + "-");
    temp = record->temp_path();
    EXPECT_EQ(fs::path(temp), fs::path(t / ("Games/.Game.zip.rewrite-" + suffix)));
    EXPECT_EQ(platform::ReadHostFile(note), Note(archive));
    EXPECT_FALSE(fs::exists(temp)) << "the caller makes the file";
    platform::TestFolder::WriteHost(temp, "new archive");
  }
  EXPECT_TRUE(fs::exists(note)) << "kept while its file is there";
  // The destructor kept this note, so it goes by hand, or the folder could not be empty below.
  fs::remove(note);
  { std::unique_ptr<RewriteRecord> again = RewriteRecord::Write(t / "Own", archive, &error); }
  EXPECT_TRUE(fs::is_empty(t / "Own")) << "gone with its file, or when none was made";
}

// Only what a whole note of an ended writer names beside this archive goes,
// found without listing the archive's folder.
TEST(RewriteRecordTest, RemovesWhatNotesOfEndedWritersNameBesideTheArchive) {
  platform::TestFolder t;
  t.MakeFolder("Own");
  const std::string archive = t.Write("Games/Game.zip", "zip");
  const std::string other = t.Write("Games/Other.zip", "zip");
  const std::string ended = std::to_string(test::EndedProcessId());
  const std::string running = std::to_string(platform::CurrentProcessId());
  struct Case {
    const char* what;
    std::string note_name;  // in Own; "" for none
    std::string note;
    std::string file;       // in Games
    bool folder;
    bool file_goes;
    bool note_goes;
  };
  // The cut note still states the full length but holds one character less, so it names no
  // archive: the note goes and the file stays. In "another pattern" the file has seven h's where
  // the note names six, so the named file counts as already gone. Five i's are not a unique part
  // of 6, so that note is skipped unread. A folder is not removed, and its note stays with it.
  const Case cases[] = {
      {"an ended writer's", "rewrite-" + ended + "-aaaaaa", Note(archive), ".Game.zip.rewrite-" + ended + "-aaaaaa",
       false, true, true},
      {"an ended writer's, its file already gone", "rewrite-" + ended + "-bbbbbb", Note(archive), "", false, false,
       true},
      {"a running writer's", "rewrite-" + running + "-cccccc", Note(archive),
       ".Game.zip.rewrite-" + running + "-cccccc", false, false, false},
      {"another archive's", "rewrite-" + ended + "-dddddd", Note(other), ".Other.zip.rewrite-" + ended + "-dddddd",
       false, false, false},
      {"a note cut short", "rewrite-" + ended + "-eeeeee", Note(archive).substr(0, Note(archive).size() - 1),
       ".Game.zip.rewrite-" + ended + "-eeeeee", false, false, true},
      {"a folder in the file's place", "rewrite-" + ended + "-ffffff", Note(archive),
       ".Game.zip.rewrite-" + ended + "-ffffff", true, false, false},
      {"no note (an older version's)", "", "", ".Game.zip.rewrite-" + ended + "-gggggg", false, false, false},
      {"another pattern", "rewrite-" + ended + "-hhhhhh", Note(archive), ".Game.zip.rewrite-" + ended + "-hhhhhhh",
       false, false, true},
      {"a note of another name", "rewrite-" + ended + "-iiiii", Note(archive), ".Game.zip.rewrite-" + ended + "-iiiii",
       false, false, false},
  };
  for (const Case& c : cases) {
    if (!c.note_name.empty()) t.Write("Own/" + c.note_name, c.note);
    if (c.folder) {
      t.MakeFolder("Games/" + c.file);
    } else if (!c.file.empty()) {
      t.Write("Games/" + c.file, "partial");
    }
  }
  RemoveStaleRewriteFiles(t / "Own", archive);
  for (const Case& c : cases) {
    if (!c.file.empty()) {
      EXPECT_EQ(fs::exists(t / ("Games/" + c.file)), !c.file_goes) << c.what;
    }
    if (!c.note_name.empty()) {
      EXPECT_EQ(fs::exists(t / ("Own/" + c.note_name)), !c.note_goes) << c.what;
    }
  }
  EXPECT_TRUE(fs::exists(archive) && fs::exists(other));
  // Files were removed from Games all the same, so their names came from the notes alone.
  EXPECT_EQ(platform::FolderListingsOf(t / "Games"), 0u);
}

}  // namespace
}  // namespace launcher
