/*
 * Runs a game's archive through the time after its emulator has ended, using real files in a test
 * folder. A test builds an archive in Games, unpacks it with Temp as the temporary folder, alters
 * the unpacked folder as an emulator would, and calls WriteBack with a scripted dialog in the
 * user's place. It then reads the archive again and compares it, along with the returned text, the
 * boxes shown and the files kept under Temp. Changes have to be made between Unpack and WriteBack,
 * on the game object that Unpack returned. An empty text also covers the cases where nothing
 * needed writing.
 */
#include "launcher/components/archives/archive_write_back.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "launcher/components/archives/test_archives.h"
#include "launcher/components/archives/test_own_folder.h"
#include "launcher/components/archives/unpacked_game.h"
#include "platform/file_ops.h"
#include "platform/scripted_dialog.h"
#include "platform/test_folder.h"
#include "platform/test_system.h"

namespace launcher {
namespace {

namespace fs = std::filesystem;
using platform::DialogAnswer;
using platform::DialogIcon;

// The settings as the launcher passes them: notify, games, ask, additional, legacy.
ReZipSettings Settings(bool games, bool ask = false, int32_t additional = kReZipIgnore, bool notify = false,
                       bool legacy = false) {
  // The values are matched to the fields by position, and notify is the first field though it is
  // the fourth parameter here. A new field in ReZipSettings has to be placed in this list at the
  // same position.
  return {ToTruth(notify), ToTruth(games), ToTruth(ask), additional, ToTruth(legacy)};
}

// GoogleTest makes a new fixture for each test, but the rounds of a loop inside one test share the
// folder. Such loops therefore write their archive afresh in each round.
class WriteBackTest : public testing::Test {
 protected:
  WriteBackTest() {
    t_.MakeFolder("Games");
    t_.MakeFolder("Temp");
  }

  // A failed unpack is reported here with its error, but the check does not end the test: the
  // caller then gets a null pointer.
  std::unique_ptr<UnpackedGame> Unpack(const std::string& file) {
    GameRequest request;
    request.file = FindGameFile(t_ / ("Games/" + file)).value_or("");
    // The display name is deliberately unlike the real path: the expected texts contain
    // C:\Games\..., so a message built from the host path would not match.
    request.display = "C:\\Games\\" + file;
    request.temp_folder = t_ / "Temp";
    request.temp_display = "C:\\Temp";
    UnpackOutcome outcome = UnpackedGame::Unpack(request, {});
    EXPECT_TRUE(outcome.game) << outcome.error;
    return std::move(outcome.game);
  }

  // What the emulator does: writes into the unpacked folder.
  static void Play(const UnpackedGame& game, const std::string& path, const std::string& content) {
    // The parent folders are made first, so a path such as "Saves/Slot 1.sav" works even if the
    // archive had no Saves folder.
    fs::create_directories(fs::path(game.folder() + "/" + path).parent_path());
    platform::TestFolder::WriteHost(game.folder() + "/" + path, content);
  }

  std::string Bytes(const std::string& file) const { return platform::ReadHostFile(t_ / ("Games/" + file)); }
  platform::FileStatus Status(const std::string& file) const { return platform::StatusOf(t_ / ("Games/" + file)); }
  std::vector<std::string> GamesFolder() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(t_ / "Games")) names.push_back(e.path().filename().string());
    // A directory iterator gives names in no fixed order, so they are sorted before tests compare
    // them with a list.
    std::sort(names.begin(), names.end());
    return names;
  }

  platform::TestFolder t_;
};

TEST_F(WriteBackTest, ChangedFileGoesBackInPlaceOthersKeepTheirContent) {
  ASSERT_TRUE(test::WriteArchive(t_ / "Games/Game.zip", "zip",
                                 {{"Game.adf", "disk v1"},
                                  {"Disks/", "", test::Entry::kFolder},
                                  {"Disks/Save.adf", "save v1"},
                                  {"Manual.txt", std::string(100000, 'm')}}));
  std::unique_ptr<UnpackedGame> game = Unpack("Game.zip");
  // The new content is 15 bytes where the old was 7, so the entry's size has to change along with
  // its bytes.
  Play(*game, "Disks/Save.adf", "save v2, longer");
  platform::ScriptedDialog dialog;
  EXPECT_EQ(game->WriteBack(Settings(true), dialog), "");
  // Neither asking nor notifying is on, and a successful write shows no box of its own.
  EXPECT_TRUE(dialog.shown().empty());

  const std::map<std::string, std::string> want = {{"Game.adf", "disk v1"},
                                                   {"Disks/", ""},
                                                   {"Disks/Save.adf", "save v2, longer"},
                                                   {"Manual.txt", std::string(100000, 'm')}};
  EXPECT_EQ(test::ReadArchive(t_ / "Games/Game.zip"), want);
  // ReadArchive returns a map sorted by name, which says nothing about the order in the archive. A
  // second reader walks the entries as stored, to show that the changed one stayed in third place.
  ArchiveReader order;
  ASSERT_EQ(order.Open(t_ / "Games/Game.zip"), ArchiveReader::OpenResult::kOpened);
  std::vector<std::string> names;
  for (ArchiveEntryInfo info; order.Next(&info);) names.push_back(info.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Game.adf", "Disks/", "Disks/Save.adf", "Manual.txt"}));
  EXPECT_EQ(GamesFolder(), std::vector<std::string>{"Game.zip"}) << "no temporary file is left";
}

TEST_F(WriteBackTest, UntouchedArchiveKeepsItsBytesAndTime) {
  // Each row has notify and ask on, so the number of boxes also shows when the code keeps quiet.
  // With no change, with additions ignored or with games off there is neither a question nor a
  // report, and after a No there is only the question itself.
  struct Case {
    const char* what;
    ReZipSettings settings;
    bool change;
    bool add;
    std::deque<DialogAnswer> answers;
    size_t boxes;
  } cases[] = {
      {"nothing changed", Settings(true, true, kReZipZip, true), false, false, {}, 0},
      {"added file ignored", Settings(true, true, kReZipIgnore, true), false, true, {}, 0},
      {"added file refused", Settings(true, true, kReZipAsk, true), false, true, {DialogAnswer::kNo}, 1},
      {"ReZipGames off", Settings(false, true, kReZipZip, true), true, true, {}, 0},
      {"ReZipAsk answered No", Settings(true, true, kReZipZip, true), true, true, {DialogAnswer::kNo}, 1},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(test::WriteArchive(t_ / "Games/Game.zip", "zip", {{"Game.adf", "disk"}, {"Save.adf", "save"}}));
    // Back-dated, so a rewrite could not keep the time by chance.
    fs::last_write_time(t_ / "Games/Game.zip", fs::file_time_type::clock::now() - std::chrono::hours(48));
    // Bytes and status are taken before unpacking, so the comparison covers unpacking as well as
    // writing back.
    const std::string bytes = Bytes("Game.zip");
    const platform::FileStatus before = Status("Game.zip");
    {
      std::unique_ptr<UnpackedGame> game = Unpack("Game.zip");
      // "saved" is one byte longer than "save", so this is a real change that only the settings or
      // the answer keep out of the archive.
      if (c.change) Play(*game, "Save.adf", "saved");
      if (c.add) Play(*game, "High Scores", "999");
      platform::ScriptedDialog dialog(c.answers);
      EXPECT_EQ(game->WriteBack(c.settings, dialog), "") << c.what;
      EXPECT_EQ(dialog.shown().size(), c.boxes) << c.what;
    }
    const platform::FileStatus after = Status("Game.zip");
    EXPECT_EQ(Bytes("Game.zip"), bytes) << c.what;
    EXPECT_EQ(after.modified_ns, before.modified_ns) << c.what;
    // A new file renamed over the old one could have the same bytes and a restored time, but it
    // would have another inode. This check tells a file left alone from one replaced by its equal.
    EXPECT_EQ(after.inode, before.inode) << c.what;
    EXPECT_EQ(GamesFolder(), std::vector<std::string>{"Game.zip"}) << c.what;
  }
}

TEST_F(WriteBackTest, AddedFilesAsReZipAdditionalSays) {
  struct Case {
    const char* what;
    int32_t additional;
    std::deque<DialogAnswer> answers;
    bool added;
  } cases[] = {
      {"Ignore", kReZipIgnore, {}, false},
      {"Zip", kReZipZip, {}, true},
      {"Ask, Yes", kReZipAsk, {DialogAnswer::kYes}, true},
      {"Ask, No", kReZipAsk, {DialogAnswer::kNo}, false},
      {"Ask, unanswered", kReZipAsk, {}, false},  // the box's default: leave them out
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(test::WriteArchive(t_ / "Games/Game.7z", "7zip", {{"Game.adf", "disk"}}));
    std::unique_ptr<UnpackedGame> game = Unpack("Game.7z");
    // The known file changes in every row, so the archive is rewritten each time. Leaving the
    // added file out must not hold the change back.
    Play(*game, "Game.adf", "disk, played");
    Play(*game, "Saves/Slot 1.sav", "slot");
    platform::ScriptedDialog dialog(c.answers);
    // The general question is off here, so a box in the Ask rows can only be the one about added
    // files.
    EXPECT_EQ(game->WriteBack(Settings(true, false, c.additional), dialog), "") << c.what;
    std::map<std::string, std::string> want = {{"Game.adf", "disk, played"}};
    if (c.added) want["Saves/Slot 1.sav"] = "slot";
    EXPECT_EQ(test::ReadArchive(t_ / "Games/Game.7z"), want) << c.what;
    if (c.additional == kReZipAsk) {
      // One box is expected in the unanswered row too: it is shown, and its default of No decides.
      // The check is fatal because the next line takes the first element.
      ASSERT_EQ(dialog.shown().size(), 1u) << c.what;
      const platform::MessageBox& box = dialog.shown()[0];
      EXPECT_EQ(box.text, "The game added 1 new file:\n  Saves/Slot 1.sav\n\nAdd it to C:\\Games\\Game.7z?");
      EXPECT_EQ(box.buttons, platform::DialogButtons::kYesNo);
      EXPECT_EQ(box.default_answer, DialogAnswer::kNo);
    }
  }
}

TEST_F(WriteBackTest, AskThenNotify) {
  ASSERT_TRUE(test::WriteArchive(t_ / "Games/Game.zip", "zip", {{"Game.adf", "disk"}}));
  std::unique_ptr<UnpackedGame> game = Unpack("Game.zip");
  Play(*game, "Game.adf", "played");
  Play(*game, "hiscore", "1");
  // Only one answer is scripted although two boxes come: the second merely reports and needs no
  // choice.
  platform::ScriptedDialog dialog({DialogAnswer::kYes});
  EXPECT_EQ(game->WriteBack(Settings(true, true, kReZipZip, true), dialog), "");
  ASSERT_EQ(dialog.shown().size(), 2u);
  EXPECT_EQ(dialog.shown()[0].text,
            "Write the changes back into C:\\Games\\Game.zip?\n\nChanged:\n  Game.adf\n\nAdded:\n  hiscore");
  EXPECT_EQ(dialog.shown()[0].buttons, platform::DialogButtons::kYesNo);
  EXPECT_EQ(dialog.shown()[1].text,
            "Written back into C:\\Games\\Game.zip:\n\nChanged:\n  Game.adf\n\nAdded:\n  hiscore");
  EXPECT_EQ(dialog.shown()[1].icon, DialogIcon::kInformation);
  EXPECT_EQ(test::ReadArchive(t_ / "Games/Game.zip"),
            (std::map<std::string, std::string>{{"Game.adf", "played"}, {"hiscore", "1"}}));

  // Added files that were just agreed to are not asked about twice.
  std::unique_ptr<UnpackedGame> again = Unpack("Game.zip");
  Play(*again, "hiscore 2", "2");
  platform::ScriptedDialog once({DialogAnswer::kYes});
  // Nothing but "hiscore 2" is new here, so an addition alone is enough to bring up the general
  // question. Its Yes also settles the kReZipAsk setting: one answer, one box, and the file goes
  // in.
  EXPECT_EQ(again->WriteBack(Settings(true, true, kReZipAsk), once), "");
  EXPECT_EQ(once.shown().size(), 1u);
  EXPECT_EQ(test::ReadArchive(t_ / "Games/Game.zip").count("hiscore 2"), 1u);
}

TEST_F(WriteBackTest, LegacyFormIsAPlainZipUnderTheSameName) {
  // The first entry is named with a backslash. It is unpacked as Disks/Game.adf, and the rewritten
  // archive is expected to hold it under the name with a forward slash.
  ASSERT_TRUE(test::WriteArchive(t_ / "Games/Game.7z", "7zip", {{"Disks\\Game.adf", "disk"}, {"Other", "o"}}));
  std::unique_ptr<UnpackedGame> game = Unpack("Game.7z");
  Play(*game, "Disks/Game.adf", "played");
  platform::ScriptedDialog dialog;
  EXPECT_EQ(game->WriteBack(Settings(true, false, kReZipIgnore, true, true), dialog), "");
  std::string format;
  EXPECT_EQ(test::ReadArchive(t_ / "Games/Game.7z", &format),
            (std::map<std::string, std::string>{{"Disks/Game.adf", "played"}, {"Other", "o"}}));
  // rfind with position 0 looks only at the start of the text, so this asks whether the format's
  // name begins with "ZIP" and leaves the rest open.
  EXPECT_EQ(format.rfind("ZIP", 0), 0u) << format;
  const std::string zip = Bytes("Game.7z");
  // These four bytes open an entry's record in a zip file's central directory. Offset 30 in that
  // record is the low byte of the extra field's length, so 0 there goes with an entry without
  // extra fields.
  const size_t central = zip.find("PK\x01\x02");
  // This has to be fatal: with npos, the index central + 30 would wrap round to an unrelated byte
  // near the start.
  ASSERT_NE(central, std::string::npos);
  EXPECT_EQ(zip[central + 30], 0) << "no extra fields";
  ASSERT_EQ(dialog.shown().size(), 1u);
  EXPECT_NE(dialog.shown()[0].text.find("It is now a zip archive (it was 7z)."), std::string::npos);
  EXPECT_EQ(GamesFolder(), std::vector<std::string>{"Game.7z"});

  // Next time it is a zip by its content, whatever its name says.
  std::unique_ptr<UnpackedGame> next = Unpack("Game.7z");
  Play(*next, "Other", "o2");
  EXPECT_EQ(next->WriteBack(Settings(true), dialog), "");
  EXPECT_EQ(test::ReadArchive(t_ / "Games/Game.7z").at("Other"), "o2");
}

TEST_F(WriteBackTest, ReadOnlyFormatsSayWhyUnlessLegacy) {
  const std::string lha = test::LhaArchive({{"GAME.ADF", "disk"}, {"SAVE", "s1"}});
  test::WriteBytes(t_ / "Games/Game.lha", lha);
  {
    // The inner block ends this game before the same archive is unpacked again below. The archive
    // is unchanged by then, so the second half starts from the same LHA bytes.
    std::unique_ptr<UnpackedGame> game = Unpack("Game.lha");
    Play(*game, "SAVE", "s2");
    Play(*game, "HISCORE", "1");
    platform::ScriptedDialog dialog;
    const std::string why =
        "Nothing was written back into C:\\Games\\Game.lha: LHA archives cannot be written (ReZipLegacy=1 in "
        "Settings.ini would rewrite it as a zip archive); " + test::KeptInTemp() + "Game.lha ";
    // Ask, kReZipAsk and notify are all on, so up to three boxes would be possible. Only the
    // report may appear, since an answer could change nothing.
    const std::string result = game->WriteBack(Settings(true, true, kReZipAsk, true), dialog);
    // Only the start of the text is compared; what follows the archive's name in the kept folder's
    // path is left open.
    EXPECT_EQ(result.substr(0, why.size()), why);
    ASSERT_EQ(dialog.shown().size(), 1u) << "nothing is asked when nothing can be written";
    // The box is the returned text with the lists of files added, so the log and the user are told
    // the same reason and the same place.
    EXPECT_EQ(dialog.shown()[0].text, result + "\n\nChanged:\n  SAVE\n\nAdded:\n  HISCORE");
    EXPECT_EQ(dialog.shown()[0].icon, DialogIcon::kWarning);
    EXPECT_EQ(Bytes("Game.lha"), lha);
    const std::vector<std::string> kept = test::RecoveredFolders(t_ / "Temp");
    // The kept folder holds the changed file and the added one. GAME.ADF was not touched, so it is
    // not copied there.
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(test::FilesIn(kept[0]), (std::map<std::string, std::string>{{"HISCORE", "1"}, {"SAVE", "s2"}}));
  }
  std::unique_ptr<UnpackedGame> game = Unpack("Game.lha");
  Play(*game, "SAVE", "s2");
  platform::ScriptedDialog dialog;
  // With legacy on, the same change goes back without a message, because the result is written as
  // a zip instead of LHA.
  EXPECT_EQ(game->WriteBack(Settings(true, false, kReZipIgnore, false, true), dialog), "");
  EXPECT_EQ(test::ReadArchive(t_ / "Games/Game.lha"),
            (std::map<std::string, std::string>{{"GAME.ADF", "disk"}, {"SAVE", "s2"}}));
}

// An archive that may not be replaced is known before anything is asked:
// the changes are kept at once, and only that is said.
TEST_F(WriteBackTest, AReadOnlyArchiveIsNotAskedAbout) {
  ASSERT_TRUE(test::WriteArchive(t_ / "Games/Game.zip", "zip", {{"Game.adf", "disk"}}));
  std::unique_ptr<UnpackedGame> game = Unpack("Game.zip");
  Play(*game, "Game.adf", "played");
  Play(*game, "hiscore", "1");
  // The archive becomes read-only only after unpacking and playing, so WriteBack has to look at
  // the file as it is at the end. The Games folder itself stays writable.
  fs::permissions(t_ / "Games/Game.zip", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::string bytes = Bytes("Game.zip");
  // Two Yes answers stand ready though none should be used. A question asked by mistake would be
  // answered and then show as an additional box in the count below.
  platform::ScriptedDialog dialog({DialogAnswer::kYes, DialogAnswer::kYes});
  const std::string result = game->WriteBack(Settings(true, true, kReZipAsk, true), dialog);
  const std::string why = "Nothing was written back into C:\\Games\\Game.zip: it is read-only; the archive was left "
                          "as it was; " + test::KeptInTemp() + "Game.zip ";
  EXPECT_EQ(result.substr(0, why.size()), why);
  ASSERT_EQ(dialog.shown().size(), 1u) << dialog.shown()[0].text;
  EXPECT_EQ(dialog.shown()[0].text, result + "\n\nChanged:\n  Game.adf\n\nAdded:\n  hiscore");
  EXPECT_EQ(dialog.shown()[0].icon, DialogIcon::kWarning);
  EXPECT_EQ(Bytes("Game.zip"), bytes);
  const std::vector<std::string> kept = test::RecoveredFolders(t_ / "Temp");
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(test::FilesIn(kept[0]), (std::map<std::string, std::string>{{"Game.adf", "played"}, {"hiscore", "1"}}));
  // Write permission is given back because Windows does not delete a file that is read-only, and
  // the test folder has to be removable.
  fs::permissions(t_ / "Games/Game.zip", fs::perms::owner_all);
}

// An emulator that swaps a folder of the game, or the game's folder itself,
// for a link to files elsewhere never gets those files into the archive.
TEST_F(WriteBackTest, LinksInTheUnpackedFolderAreNeverFollowed) {
  SKIP_ON_WINDOWS("links need a privilege on Windows");
  using Files = std::map<std::string, std::string>;
  const Files unpacked = {{"Game.adf", "disk"}, {"Disks/Save", "s1"}, {"Disks/Deep/Save", "d1"}};
  // In the first row only Disks is a link: its two entries keep the archive's content while the
  // change to Game.adf still goes in. In the second the whole folder is a link, and the played
  // Game.adf was deleted with the real folder, so the archive keeps its old content.
  struct Case {
    const char* linked;  // below the unpacked folder; "" for the folder itself
    Files archive;
  } cases[] = {
      {"Disks", {{"Game.adf", "played"}, {"Disks/Save", "s1"}, {"Disks/Deep/Save", "d1"}}},
      {"", unpacked},
  };
  const std::string outside = t_.MakeFolder("Outside");
  // These names are chosen to match the archive's. Through a link at Disks, Outside/Save would
  // look like a changed Disks/Save and Secret like an added file; through a link at the game's
  // folder, Outside/Game.adf would look like a changed Game.adf.
  t_.Write("Outside/Save", "someone else's");
  t_.Write("Outside/Deep/Save", "someone else's");
  t_.Write("Outside/Secret", "someone else's");
  t_.Write("Outside/Game.adf", "someone else's");
  for (const Case& c : cases) {
    ASSERT_TRUE(test::WriteArchive(t_ / "Games/Game.zip", "zip",
                                   {{"Game.adf", "disk"}, {"Disks/Save", "s1"}, {"Disks/Deep/Save", "d1"}}));
    std::unique_ptr<UnpackedGame> game = Unpack("Game.zip");
    Play(*game, "Game.adf", "played");
    // The slash is added only when a name follows, so "" gives the path of the unpacked folder
    // itself.
    const std::string linked = game->folder() + (*c.linked ? "/" : "") + c.linked;
    // The real folder has to go first, since a link cannot be created where something already
    // exists.
    fs::remove_all(linked);
    fs::create_directory_symlink(outside, linked);
    platform::ScriptedDialog dialog;
    // kReZipZip takes added files without asking, so a followed link would bring Secret straight
    // into the archive.
    EXPECT_EQ(game->WriteBack(Settings(true, false, kReZipZip), dialog), "") << c.linked;
    EXPECT_EQ(test::ReadArchive(t_ / "Games/Game.zip"), c.archive) << c.linked;
    // The files behind the link must also stay as they were. In the second round this check covers
    // what ending the first round's game did to them as well.
    EXPECT_EQ(test::FilesIn(outside), (Files{{"Save", "someone else's"},
                                             {"Deep/Save", "someone else's"},
                                             {"Secret", "someone else's"},
                                             {"Game.adf", "someone else's"}}))
        << c.linked;
  }
}

// A 7z archive holds only Unicode names: an added file named in another
// code page stays out and is kept, while everything else still goes in.
TEST_F(WriteBackTest, AnAddedNameTheArchiveCannotHoldIsKeptAndTheRestWrittenBack) {
  SKIP_ON_WINDOWS("Windows file names are Unicode: a name of raw Latin-1 bytes cannot be a file there");
  ASSERT_TRUE(test::WriteArchive(t_ / "Games/Game.7z", "7zip", {{"Game.adf", "disk"}}));
  // The byte E9 would start a three-byte UTF-8 sequence, but a plain "l" follows, so the name is
  // not valid UTF-8.
  const std::string latin1 = "Sp\xE9l.sav";
  std::unique_ptr<UnpackedGame> game = Unpack("Game.7z");
  Play(*game, "Game.adf", "played");
  Play(*game, latin1, "save");
  Play(*game, "High.sav", "999");
  platform::ScriptedDialog dialog;
  const std::string result = game->WriteBack(Settings(true, false, kReZipZip, true), dialog);
  // The text shows the odd byte as the four characters \xE9, so the message itself stays plain
  // ASCII.
  const std::string says = "Not written back into C:\\Games\\Game.7z, which cannot hold the name of \"Sp\\xE9l.sav\"; " +
                           test::KeptInTemp() + "Game.7z ";
  EXPECT_EQ(result.substr(0, says.size()), says);
  EXPECT_EQ(test::ReadArchive(t_ / "Games/Game.7z"),
            (std::map<std::string, std::string>{{"Game.adf", "played"}, {"High.sav", "999"}}));
  const std::vector<std::string> kept = test::RecoveredFolders(t_ / "Temp");
  ASSERT_EQ(kept.size(), 1u);
  // Only the file left out is kept. Game.adf and High.sav are in the archive, so no copies of them
  // are needed.
  EXPECT_EQ(test::FilesIn(kept[0]), (std::map<std::string, std::string>{{latin1, "save"}}));
  // A partly successful write gives a single box with both the list of what went in and the text
  // about what did not. It carries the warning icon because something was left out.
  ASSERT_EQ(dialog.shown().size(), 1u);
  EXPECT_EQ(dialog.shown()[0].icon, DialogIcon::kWarning);
  EXPECT_NE(dialog.shown()[0].text.find("Written back into C:\\Games\\Game.7z:"), std::string::npos);
  EXPECT_NE(dialog.shown()[0].text.find(result), std::string::npos);
}

// The 7z writer stores entries without data (folders, empty files) last: the
// read-back check matches entries by name, not by place.
TEST_F(WriteBackTest, SevenZipFoldersAndEmptyFilesGoBack) {
  ASSERT_TRUE(test::WriteArchive(t_ / "Games/Game.7z", "7zip",
                                 {{"Game.adf", "disk"}, {"Saves/", "", test::Entry::kFolder}, {"Empty", ""},
                                  {"Saves/Slot 1", "s1"}}));
  std::unique_ptr<UnpackedGame> game = Unpack("Game.7z");
  Play(*game, "Saves/Slot 1", "s2");
  // The new file has no data either, so the check has to find both an old and a new empty entry,
  // as well as the folder, wherever the writer put them.
  Play(*game, "Saves/New empty", "");
  platform::ScriptedDialog dialog;
  EXPECT_EQ(game->WriteBack(Settings(true, false, kReZipZip), dialog), "");
  EXPECT_EQ(test::ReadArchive(t_ / "Games/Game.7z"),
            (std::map<std::string, std::string>{
                {"Game.adf", "disk"}, {"Saves/", ""}, {"Empty", ""}, {"Saves/Slot 1", "s2"}, {"Saves/New empty", ""}}));
}

// A file the emulator replaced by a folder of the same name, or the reverse:
// the archive gets what is there now instead of what it replaced, never both,
// so the game can be unpacked again.
TEST_F(WriteBackTest, AFileReplacedByAFolderOrTheReverseGoesBackAsItIsNow) {
  using Files = std::map<std::string, std::string>;
  struct Case {
    const char* what;
    std::vector<test::Entry> archive;
    std::function<void(const std::string& game)> play;
    Files want;
  } cases[] = {
      {"file to folder",
       {{"Game.adf", "disk"}, {"save", "one file"}},
       [](const std::string& game) {
         // The file has to be removed first, as no folder can be created below a path that is a
         // file.
         fs::remove(game + "/save");
         fs::create_directories(game + "/save/slots");
         platform::TestFolder::WriteHost(game + "/save/slots/1", "s1");
       },
       {{"Game.adf", "disk"}, {"save/slots/1", "s1"}}},
      {"folder to file",
       {{"Game.adf", "disk"}, {"save/", "", test::Entry::kFolder}, {"save/1", "s1"}, {"save/2", "s2"}},
       [](const std::string& game) {
         fs::remove_all(game + "/save");
         platform::TestFolder::WriteHost(game + "/save", "one file");
       },
       {{"Game.adf", "disk"}, {"save", "one file"}}},
      {"folder the archive names only in its files, to file",
       {{"Game.adf", "disk"}, {"save/1", "s1"}},
       [](const std::string& game) {
         // No entry "save/" exists in this archive, so the clash with the new file shows only from
         // the path "save/1". That entry has to go although its name is not "save".
         fs::remove_all(game + "/save");
         platform::TestFolder::WriteHost(game + "/save", "one file");
       },
       {{"Game.adf", "disk"}, {"save", "one file"}}},
  };
  for (const Case& c : cases) {
    for (const char* format : {"zip", "7zip"}) {
      ASSERT_TRUE(test::WriteArchive(t_ / "Games/Game.arc", format, c.archive));
      std::unique_ptr<UnpackedGame> game = Unpack("Game.arc");
      c.play(game->folder());
      platform::ScriptedDialog dialog;
      EXPECT_EQ(game->WriteBack(Settings(true, false, kReZipZip), dialog), "") << c.what << ", " << format;
      // The whole set of names is compared, so a leftover old entry fails here. So would an entry
      // for a folder the emulator made: of save/slots/1, only the file itself is expected.
      EXPECT_EQ(test::ReadArchive(t_ / "Games/Game.arc"), c.want) << c.what << ", " << format;
      // An archive holding both "save" and "save/1" could not be laid out on disk, so unpacking
      // the result once more shows that it is usable.
      EXPECT_TRUE(Unpack("Game.arc")) << c.what << ", " << format;
    }
  }
}

// Nothing the emulator left is passed over for being deep down or unreadable.
TEST_F(WriteBackTest, AnAddedFileAtAnyDepthGoesBack) {
  SKIP_ON_WINDOWS("a path there ends at 260 characters");
  std::string deep;
  // 200 levels of two characters each give a path of 400 characters before the file's name, so a
  // search with a small limit on depth or length would miss the file.
  for (int i = 0; i < 200; ++i) deep += "d/";
  ASSERT_TRUE(test::WriteArchive(t_ / "Games/Game.zip", "zip", {{"Game.adf", "disk"}}));
  std::unique_ptr<UnpackedGame> game = Unpack("Game.zip");
  Play(*game, deep + "save", "deep");
  platform::ScriptedDialog dialog;
  EXPECT_EQ(game->WriteBack(Settings(true, false, kReZipZip), dialog), "");
  EXPECT_EQ(test::ReadArchive(t_ / "Games/Game.zip"),
            (std::map<std::string, std::string>{{"Game.adf", "disk"}, {deep + "save", "deep"}}));
}

// A changed file the emulator left without read permission may hold the
// save: it is never taken as unchanged, and what cannot be read is kept.
TEST_F(WriteBackTest, AChangedFileThatCannotBeReadIsKept) {
  SKIP_ON_WINDOWS("mode bits are POSIX's");
  if (platform::RunningAsRoot()) GTEST_SKIP() << "root reads a file without read permission";
  ASSERT_TRUE(test::WriteArchive(t_ / "Games/Game.zip", "zip", {{"Game.adf", "disk"}, {"Save", "s1"}}));
  const std::string bytes = Bytes("Game.zip");
  std::unique_ptr<UnpackedGame> game = Unpack("Game.zip");
  Play(*game, "Save", "s2");
  Play(*game, "Game.adf", "played");
  // The mode is taken away only after the new content is written, since a file with mode 0 could
  // not be opened for that.
  ASSERT_TRUE(platform::SetMode(game->folder() + "/Save", 0));
  platform::ScriptedDialog dialog;
  const std::string result = game->WriteBack(Settings(true), dialog);
  const std::string says =
      "Nothing was written back into C:\\Games\\Game.zip: writing the new archive failed: the unpacked file \"Save\" "
      "cannot be read: Permission denied; the archive was left as it was; " + test::KeptInTemp() + "Game.zip ";
  EXPECT_EQ(result.substr(0, says.size()), says);
  // One unreadable file stops the whole write, unlike a name the archive cannot hold: the readable
  // change to Game.adf stays out too, and is found among the kept files below.
  EXPECT_EQ(Bytes("Game.zip"), bytes);
  const std::vector<std::string> kept = test::RecoveredFolders(t_ / "Temp");
  ASSERT_EQ(kept.size(), 1u);
  // Only the presence of Save is checked, not its content, because the file was left without read
  // permission.
  EXPECT_TRUE(fs::exists(kept[0] + "/Save"));
  EXPECT_EQ(platform::ReadHostFile(kept[0] + "/Game.adf"), "played");
}

// Writing back slowed down by the test until the user cancels it, while
// writing and while reading back: the archive stays byte for byte, and the
// changes are kept where the box and the log say.
TEST_F(WriteBackTest, CancelledWritingLeavesTheArchiveAndKeepsTheChanges) {
  ASSERT_TRUE(test::WriteArchive(t_ / "Games/Game.zip", "zip",
                                 {{"Game.adf", std::string(300000, 'd')}, {"Save.adf", "save v1"}}));
  const std::string bytes = Bytes("Game.zip");
  // Each stage cancels by one route only. While writing, the work waits up to a minute for the box
  // to cancel it; while reading back, the pace function calls Cancel itself.
  struct Stage {
    const char* what;
    bool box_cancels;
    platform::WorkProgress::Pace pace;
  } stages[] = {
      {"writing", true, [](platform::WorkProgress& work) { work.WaitCancelled(std::chrono::minutes(1)); }},
      // The second half of the bytes expected is the reading back; Cancel
      // comes from the test there, as the box would send it.
      {"reading back", false,
       [](platform::WorkProgress& work) {
         // The pace function cancels only once more than half of the expected bytes are done, so
         // the whole new archive has been written by then and only its check is interrupted.
         if (work.done() > work.expected() / 2) work.Cancel();
       }},
  };
  size_t round = 0;
  for (const auto& [stage, box_cancels, pace] : stages) {
    std::unique_ptr<UnpackedGame> game = Unpack("Game.zip");
    Play(*game, "Save.adf", "save v2");
    platform::ScriptedDialog dialog;
    // Without a delay the progress box appears at once; otherwise such a small archive might be
    // finished before there was anything to cancel.
    dialog.set_progress_delay(std::chrono::milliseconds(0));
    dialog.set_cancel_progress(box_cancels);
    platform::WorkProgress::SetPaceForTests(pace);
    const std::string result = game->WriteBack(Settings(true, false, kReZipIgnore, true), dialog);
    // The pace is set for the whole class, not for this dialog. It is cleared right after the
    // call, before a fatal check can leave the test and slow down later ones.
    platform::WorkProgress::SetPaceForTests(nullptr);
    const std::string why = "Nothing was written back into C:\\Games\\Game.zip: cancelled by the user; the archive "
                            "was left as it was; " + test::KeptInTemp() + "Game.zip ";
    EXPECT_EQ(result.substr(0, why.size()), why) << stage;
    if (box_cancels) {
      ASSERT_EQ(dialog.progress_shown().size(), 1u);
      EXPECT_EQ(dialog.progress_shown()[0].action, "Writing changes back into C:\\Games\\Game.zip");
    }
    ASSERT_EQ(dialog.shown().size(), 1u) << stage;
    EXPECT_EQ(dialog.shown()[0].text, result + "\n\nChanged:\n  Save.adf");
    EXPECT_EQ(dialog.shown()[0].icon, DialogIcon::kWarning);
    EXPECT_EQ(Bytes("Game.zip"), bytes) << stage;
    EXPECT_EQ(GamesFolder(), std::vector<std::string>{"Game.zip"}) << stage << ": no temporary file is left";
    const std::vector<std::string> kept = test::RecoveredFolders(t_ / "Temp");
    // The kept folders pile up, one after the first round and two after the second, so a later
    // failure must not replace what an earlier one saved.
    ASSERT_EQ(kept.size(), ++round) << stage;
    for (const std::string& folder : kept) {
      // Each folder holds just the changed save. The large Game.adf was not touched and is still
      // in the archive.
      EXPECT_EQ(test::FilesIn(folder), (std::map<std::string, std::string>{{"Save.adf", "save v2"}})) << stage;
    }
  }
}

}  // namespace
}  // namespace launcher
