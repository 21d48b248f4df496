/*
 * Checks how LocateGameFile searches the game folders: their order, the index it reports, the
 * message it returns and when it asks for a medium. The tests set the launcher's state directly
 * within a harness stage, call the method and then quit, so the folder list does not come from an
 * ini file. Scripted dialogs supply the answers and keep the boxes shown, which are inspected
 * after the run. One dialog creates the missing file itself, and one support component replaces
 * the texts with their keys.
 */
#include <gtest/gtest.h>

#include "launcher/launcher_harness.h"

namespace launcher {
namespace {

using platform::DialogAnswer;

// The prompt's last line: where the drive map puts the file (POSIX only).
std::string HostPathLine(const std::string& path) {
  std::optional<std::string> host = platform::OtherHostPath(path);
  return host ? "\r\n(" + *host + ")" : "";
}

// Game paths C:\Fixed1\, C:\Fixed2\, E:\ (removable), F:\Disc\ (CD-ROM).
class LocateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_TEST_DRIVES();
    h_.drives().Use('E', platform::kDriveRemovable);
    h_.drives().Use('F', platform::kDriveCdRom);
    h_.drives().MakeFolder("C:\\Fixed1");
    h_.drives().MakeFolder("C:\\Fixed2");
    h_.drives().MakeFolder("F:\\Disc");
  }

  struct Outcome {
    std::string result;
    // LocateGameFile assigns the index only when it finds the file, and then never a negative one.
    // A remaining -7 thus proves that a failed search left the caller's variable alone.
    int32_t index = -7;
    std::vector<std::string> prompts;
  };

  Outcome Locate(const std::vector<std::pair<std::string, int32_t>>& paths, const std::string& file,
                 Truth prompt = kTrue) {
    Outcome out;
    h_.RunStages([&](Launcher& l) {
      LauncherState& s = l.mutable_state();
      // The same string serves as Path and FullPath, since LocateGameFile reads only Path. It must
      // end in a backslash, because the file name is appended without a separator.
      for (const auto& [path, drive_class] : paths) s.GamePaths.push_back({path, path, drive_class});
      s.GamePathCount = static_cast<int32_t>(paths.size());
      s.ValidGamePathFound = kTrue;
      s.RequestGameDeviceInsert = prompt;
      out.result = l.LocateGameFile(out.index, file);
      l.QuitLauncher();
    });
    for (const platform::MessageBox& box : h_.dialog.shown()) out.prompts.push_back(box.text);
    return out;
  }
  LauncherHarness h_;
};

TEST_F(LocateTest, TriesPathsInOrder) {
  h_.drives().Write("C:\\Fixed1\\A.adf", "");
  h_.drives().Write("C:\\Fixed2\\Disks\\B.adf", "");
  h_.drives().Write("F:\\Disc\\C.adf", "");
  struct Case {
    std::string file;
    std::string result;
    int32_t index;
  } cases[] = {
      {"A.adf", "", 0},
      {"Disks\\B.adf", "", 1},
      {"disks\\b.ADF", "", 1},  // names ignore case, as on Windows
      {"C.adf", "", 3},
      {"Missing.adf", "The file was not found in any of your Game Paths!", -7},
  };
  for (const Case& c : cases) {
    Outcome o = Locate({{"C:\\Fixed1\\", kFixed}, {"C:\\Fixed2\\", kFixed}, {"E:\\", kInvalid}, {"F:\\Disc\\", kCdRom}},
                       c.file, kFalse);
    EXPECT_EQ(o.result, c.result) << c.file;
    EXPECT_EQ(o.index, c.index) << c.file;
    EXPECT_TRUE(o.prompts.empty());
  }
}

// With Retry then Ignore, the file is still missing from E: after the first prompt, so a second
// one appears; Ignore then moves on to C:\Fixed2\, which has it, giving index 1 after two prompts.
TEST_F(LocateTest, MediaPrompt) {
  struct Case {
    std::deque<DialogAnswer> answers;
    std::string result;
    int32_t index;
    size_t prompts;
  } cases[] = {
      {{DialogAnswer::kRetry, DialogAnswer::kIgnore}, "", 1, 2},  // same prompt again, then on
      {{DialogAnswer::kAbort}, "~~ABORTED~~", -7, 1},          // even though C:\Fixed2 has it
      {{}, "~~ABORTED~~", -7, 1},                               // the default is Abort
  };
  for (const Case& c : cases) {
    // A fresh harness for each case starts the count of shown boxes at zero and leaves no file or
    // answer from the case before.
    LauncherHarness h;
    h.drives().Use('E', platform::kDriveRemovable);
    h.drives().Write("C:\\Fixed2\\G.adf", "");
    h.dialog = platform::ScriptedDialog(c.answers);
    std::string result;
    int32_t index = -7;
    h.RunStages([&](Launcher& l) {
      LauncherState& s = l.mutable_state();
      s.GamePaths = {{"E:\\", "E:\\", kRemovable}, {"C:\\Fixed2\\", "C:\\Fixed2", kFixed}};
      s.GamePathCount = 2;
      s.ValidGamePathFound = kTrue;
      s.RequestGameDeviceInsert = kTrue;
      result = l.LocateGameFile(index, "G.adf");
      l.QuitLauncher();
    });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(index, c.index);
    // Has to be an ASSERT, since the first box is read next and would not exist if no prompt had
    // been shown.
    ASSERT_EQ(h.dialog.shown().size(), c.prompts);
    const platform::MessageBox& box = h.dialog.shown()[0];
    EXPECT_EQ(box.text, "The file was not found!\r\n\r\n'E:\\G.adf'" + HostPathLine("E:\\G.adf"));
    EXPECT_EQ(box.title, "Vantorra Launcher");
    EXPECT_EQ(box.icon, platform::DialogIcon::kWarning);
    EXPECT_EQ(box.buttons, platform::DialogButtons::kAbortRetryIgnore);
    EXPECT_EQ(box.default_answer, DialogAnswer::kAbort);
  }
}

// A dialog that puts the medium in when the user answers Retry.
class InsertingDialog : public platform::Dialog {
 public:
  explicit InsertingDialog(std::string file) : file_(std::move(file)) {}
  // The file is written before Retry is returned because LocateGameFile looks again straight after
  // that answer. As this dialog answers nothing but Retry, a file written where the search does
  // not look would keep the prompt coming back without end.
  DialogAnswer Show(const platform::MessageBox&) override {
    ++shown;
    platform::TestFolder::WriteHost(file_, "");
    return DialogAnswer::kRetry;
  }
  int shown = 0;

 private:
  std::string file_;
};

TEST_F(LocateTest, RetryFindsTheInsertedMedium) {
  h_.drives().Claim("E:\\G.adf");
  InsertingDialog dialog(h_.drives().Host("E:\\G.adf"));
  // Success is an empty string, so a non-empty starting value shows that the call really assigned
  // the result.
  std::string result = "unset";
  int32_t index = -7;
  h_.RunStages([&](Launcher& l) {
    LauncherState& s = l.mutable_state();
    s.GamePaths = {{"E:\\", "E:\\", kRemovable}};
    s.GamePathCount = 1;
    s.ValidGamePathFound = kTrue;
    s.RequestGameDeviceInsert = kTrue;
    // The launcher is given a pointer to a local object, which is declared outside the stage and
    // so lives until the run is over. It has to be set before the search starts.
    l.set_dialog(&dialog);
    result = l.LocateGameFile(index, "G.adf");
    l.QuitLauncher();
  });
  EXPECT_EQ(result, "");
  EXPECT_EQ(index, 0);
  EXPECT_EQ(dialog.shown, 1);
}

TEST_F(LocateTest, PromptOnlyForRemovableAndCdRomWhenAllowed) {
  struct Case {
    int32_t drive_class;
    Truth allowed;
    size_t prompts;
  } cases[] = {
      {kRemovable, kTrue, 1}, {kCdRom, kTrue, 1}, {kFixed, kTrue, 0},
      {kInvalid, kTrue, 0},   {kCdRom, kFalse, 0}, {kRemovable, kFalse, 0},
  };
  for (const Case& c : cases) {
    LauncherHarness h;
    // Ignore leaves the prompt loop at once, so the single folder yields either one prompt or
    // none.
    h.dialog = platform::ScriptedDialog({DialogAnswer::kIgnore});
    h.RunStages([&](Launcher& l) {
      LauncherState& s = l.mutable_state();
      // The drive class comes from the table although the path is on C: throughout: LocateGameFile
      // goes by the stored class and does not query the drive. The file is never created, so each
      // case reaches the decision whether to prompt.
      s.GamePaths = {{"C:\\X\\", "C:\\X", c.drive_class}};
      s.GamePathCount = 1;
      s.ValidGamePathFound = kTrue;
      s.RequestGameDeviceInsert = c.allowed;
      int32_t index = 0;
      l.LocateGameFile(index, "G.adf");
      l.QuitLauncher();
    });
    EXPECT_EQ(h.dialog.shown().size(), c.prompts) << c.drive_class << " " << c.allowed;
  }
}

// A support component whose texts are not the defaults.
class TranslatedSupport : public LocalSupportComponent {
 public:
  // Ignores the default text and returns the key in angle brackets, so a text that bypassed the
  // component would show up in the comparison.
  std::string GetText(const std::string&, const std::string& key, const std::string&) override {
    ++lookups[key];
    return "<" + key + ">";
  }
  // Static because the harness creates and owns the component, while the test reads the counts
  // after the run. They are shared by all instances, so they need clearing before use.
  static inline std::map<std::string, int> lookups;
};

TEST_F(LocateTest, TextsComeFromTheSupportComponent) {
  h_.create_support = [] { return std::make_unique<TranslatedSupport>(); };
  // One Ignore for each of the two removable folders, so the search runs through both and ends
  // with the message that the file is in none of them.
  h_.dialog = platform::ScriptedDialog({DialogAnswer::kIgnore, DialogAnswer::kIgnore});
  TranslatedSupport::lookups.clear();
  std::vector<std::string> results;
  h_.RunStages([&](Launcher& l) {
    LauncherState& s = l.mutable_state();
    int32_t index = 0;
    results.push_back(l.LocateGameFile(index, "G.adf"));  // no paths
    s.GamePaths = {{"E:\\", "E:\\", kRemovable}, {"E:\\", "E:\\", kRemovable}};
    s.GamePathCount = 2;
    // Two folders are listed by now, but ValidGamePathFound is still false, so the call returns
    // before looking up the prompt text or touching a drive.
    results.push_back(l.LocateGameFile(index, "G.adf"));  // none valid
    s.ValidGamePathFound = kTrue;
    s.RequestGameDeviceInsert = kTrue;
    results.push_back(l.LocateGameFile(index, "G.adf"));
    l.QuitLauncher();
  });
  EXPECT_EQ(results, (std::vector<std::string>{"<Error_NoGamePaths>", "<Error_NoValidGamePath>",
                                               "<Error_FileNotInGamePaths>"}));
  ASSERT_EQ(h_.dialog.shown().size(), 2u);
  EXPECT_EQ(h_.dialog.shown()[0].text, "<Error_FileNotFound>\r\n\r\n'E:\\G.adf'" + HostPathLine("E:\\G.adf"));
  EXPECT_EQ(TranslatedSupport::lookups["Error_FileNotFound"], 1);  // once per call, before any path
}

}  // namespace
}  // namespace launcher
