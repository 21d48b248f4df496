/*
 * Runs JobRunner against files on a scratch drive, with a scripted dialog in place of real boxes
 * and a string stream for errors. The tests climb from the single file check through LoadJobs to
 * whole runs by FormLoad. After a call they compare the boxes shown, the error text and the
 * runner's state, because a bare false or 1 does not tell which step failed. Tests that run or
 * refuse registrations set COMSPEC themselves, since FormLoad builds the command prefix from it.
 */
#include "jobrunner/job_runner.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jobrunner/box_name.h"
#include "jobrunner/job_file.h"
#include "jobrunner/scratch_drive.h"
#include "platform/host_path.h"
#include "platform/program.h"
#include "platform/scripted_dialog.h"
#include "platform/test_environment.h"
#include "platform/test_system_tools.h"

namespace jobrunner {
namespace {

using platform::DialogIcon;
using namespace std::string_literals;

// Holds the parts of a message box that the tests compare. The buttons are left out because
// BoxesOf checks them.
struct Box {
  std::string text;
  DialogIcon icon;
  std::string title;
  bool operator==(const Box&) const = default;
};

void PrintTo(const Box& box, std::ostream* os) {
  *os << "{" << testing::PrintToString(box.text) << ", icon " << static_cast<int>(box.icon) << ", "
      << box.title << "}";
}

// Returns the boxes in the order they were shown. Each must have only an OK button, which is
// checked here so that no test has to repeat it.
std::vector<Box> BoxesOf(const platform::ScriptedDialog& dialog) {
  std::vector<Box> boxes;
  for (const platform::MessageBox& b : dialog.shown()) {
    EXPECT_EQ(b.buttons, platform::DialogButtons::kOk);
    boxes.push_back({b.text, b.icon, b.title});
  }
  return boxes;
}

// The title is kTitle written out, so a change of the constant shows up as a failure.
Box Warning(const std::string& text) { return {text, DialogIcon::kWarning, "Brindlow"}; }
const Box kNoJobs{"No jobs to run found in Brindlow.ini", DialogIcon::kInformation, "Brindlow"};
const Box kNoConfig{"Unable to get config from Brindlow.ini", DialogIcon::kInformation, "Brindlow"};

// Gives each test its own drive, dialog, error stream and runner. Tests with a table make a new
// dialog and runner for each row instead, so that boxes do not pile up from row to row.
class JobRunnerTest : public testing::Test {
 protected:
  void SetUp() override { SKIP_WITHOUT_TEST_DRIVES(); }

  // LoadJobs takes the program folder from the state, where FormLoad would have put it. Tests that
  // call LoadJobs directly go through here to set it; the trailing backslash is needed because the
  // file name is appended as it is.
  JobRunner& Runner() {
    runner_.state().ProgramFolder = "C:\\";
    return runner_;
  }

  ScratchDrive drive_;
  platform::ScriptedDialog dialog_;
  std::ostringstream errors_;
  // The runner keeps references to the dialog and the stream, so both must be declared before it:
  // members are built in this order and destroyed in reverse.
  JobRunner runner_{dialog_, errors_};
};

TEST_F(JobRunnerTest, CheckFileExistsReportsEachProbeAnswer) {
  drive_.Write("Lib/Player.dll", "");
  // The relative paths in the table are looked up from the current folder.
  ASSERT_TRUE(platform::SetCurrentFolder("C:\\"));
  struct Case {
    std::string path;
    bool exists;
    std::string message;
  };
  const Case cases[] = {
      {"Lib\\Player.dll", true, ""},
      {"C:\\LIB\\player.DLL", true, ""},
      {"", false, "FILE NOT FOUND: NO FILENAME PASSED!"},
      {"Lib\\Missing.dll", false, "FILE NOT FOUND: Lib\\Missing.dll"},
      {"Nope\\Player.dll", false, "PATH NOT FOUND: Nope\\Player.dll"},
      {"D:\\Player.dll", false, "PATH NOT FOUND: D:\\Player.dll"},
      {"Lib", false, "Device Not Ready for Lib"},  // a folder cannot be opened
  };
  for (const Case& c : cases) {
    // Truth{1} is tried as well because CheckFileExists compares with kTrue itself and does not
    // take every nonzero value as a yes.
    for (Truth show : {kTrue, kFalse, Truth{1}}) {
      platform::ScriptedDialog dialog;
      JobRunner runner(dialog, errors_);
      EXPECT_EQ(runner.CheckFileExists(c.path, show, "Title"), c.exists) << c.path;
      std::vector<Box> expected;
      // The answer must be the same for each setting; only the box depends on it.
      if (show == kTrue && !c.exists) expected.push_back({c.message, DialogIcon::kWarning, "Title"});
      EXPECT_EQ(BoxesOf(dialog), expected) << c.path << " shown with " << show;
    }
  }
}

// Each row is one job file with the answer, the boxes, the job count and the error text it must
// give. The count stays set when a target is refused, because the whole file is read before the
// first target is checked: "first missing only" fails at its second job and still counts 3. It is
// 0 when the file is absent or too large, as reading stops before any job is stored.
TEST_F(JobRunnerTest, LoadJobs) {
  struct Case {
    const char* name;
    std::string job_file;  // nullopt-like: "-" for no job file at all
    bool loaded;
    std::vector<Box> boxes;
    int32_t job_count;
    std::string errors = "";
  };
  // Half the size limit for the folder name keeps the job file itself within the limit, so the
  // name reaches the target check and its box must shorten it.
  const std::string huge_name = "Games\\" + std::string(kJobFileMaxBytes / 2, 'x') + "\\Missing.exe";
  // The two lines before the semicolons take 9 and 13 bytes, 22 in all, so the text is exactly
  // kJobFileMaxBytes long. The semicolons form one comment line and add no job; the last row adds
  // one more byte and is refused.
  const std::string at_bound = "[Files]\r\nrun=App.exe\r\n" + std::string(kJobFileMaxBytes - 22, ';');
  const Case cases[] = {
      {"no job file", "-", false, {}, 0},
      {"comments only", "; nothing\r\n;[Files]\r\n", false, {kNoJobs}, 0},
      {"outside Files", "reg=Lib\\Player.dll\r\n[Other]\r\nrun=App.exe\r\n[ Files ]\r\nrun=App.exe\r\n", false,
       {kNoJobs},
       0},
      {"all present",
       "[Files]\r\nreg=Lib\\Player.dll\r\nrun=App.exe\r\nwait=C:\\App.exe\r\nunreg=Lib\\Player.dll\r\n",
       true,
       {},
       4},
      {"same target twice", "[Files]\r\nrun=App.exe\r\nrun=App.exe\r\n", true, {}, 2},
      {"comment kept in value", "[Files]\r\nrun=App.exe ; start it\r\n", false,
       {Warning("FILE NOT FOUND: App.exe ; start it")},
       1},
      {"first missing only", "[Files]\r\nrun=App.exe\r\nreg=One.dll\r\nreg=Two.dll\r\n", false,
       {Warning("FILE NOT FOUND: One.dll")},
       3},
      {"missing folder", "[Files]\r\nreg=Bin\\x.dll\r\n", false, {Warning("PATH NOT FOUND: Bin\\x.dll")}, 1},
      {"silent after Files", "[Files]\r\nreg=One.dll\r\n[Settings]\r\nmode=silent\r\n", false, {}, 1},
#ifdef _WIN32
      // No name may hold a tab there: the system's own refusal, whose
      // attributes cannot be read either, means "not there", silently.
      {"tab kept", "[Files]\r\nrun=\tApp.exe\r\n", false, {}, 1},
#else
      {"tab kept", "[Files]\r\nrun=\tApp.exe\r\n", false, {Warning("FILE NOT FOUND: \tApp.exe")}, 1},
#endif
      // A target that cannot be quoted is refused even when silent, in job
      // order; silent mode says so on the error stream instead of a box.
      {"quote in target",
       "[Settings]\r\nmode=silent\r\n[Files]\r\nrun=App.exe\r\nreg=Lib\\a\"b.dll\r\nreg=One.dll\r\n",
       false,
       {},
       3,
       "Brindlow: INVALID FILENAME: Lib\\a\"b.dll\n"},
      {"quote in target, not silent", "[Files]\r\nrun=App.exe\r\nreg=Lib\\a\"b.dll\r\n", false,
       {Warning("INVALID FILENAME: Lib\\a\"b.dll")},
       2},
      {"missing before quote", "[Files]\r\nreg=One.dll\r\nreg=Lib\\a\"b.dll\r\n", false,
       {Warning("FILE NOT FOUND: One.dll")},
       2},
      {"quote in a program is harmless", "[Files]\r\nrun=Lib\\a\"b.dll\r\n", true, {}, 1},
      {"trailing backslash", "[Files]\r\nunreg=Lib\\Player.dll\\\r\n", false,
       {Warning("INVALID FILENAME: Lib\\Player.dll\\")},
       1},
      {"zero byte", "[Files]\r\nrun=App.exe\0junk\r\n"s, false, {Warning("INVALID FILENAME: App.exe\0junk"s)}, 1},
      {"huge name shortened in its box", "[Files]\r\nrun=" + huge_name + "\r\n", false,
       {Warning("PATH NOT FOUND: " + BoxName(huge_name))},
       1},
      {"huge invalid name shortened in its box", "[Files]\r\nreg=" + huge_name + "\"\r\n", false,
       {Warning("INVALID FILENAME: " + BoxName(huge_name + "\""))},
       1},
      {"job file at the size bound", at_bound, true, {}, 1},
      {"job file over the size bound", at_bound + ";", false,
       {Warning("Brindlow.ini is too large: a job file may hold at most 1 MB")},
       0},
  };
  // Empty files are enough, since LoadJobs checks that targets exist and starts nothing.
  drive_.Write("App.exe", "");
  drive_.Write("Lib/Player.dll", "");
#ifndef _WIN32
  drive_.Write("Lib/a\"b.dll", "");  // no file may have such a name on Windows
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
#ifdef _WIN32
    if (std::string(c.name) == "quote in a program is harmless") continue;
#endif
    // The file of the row before must go, or the "-" row would find it.
    std::filesystem::remove(drive_.Host("Brindlow.ini"));
    if (c.job_file != "-") drive_.Write("Brindlow.ini", c.job_file);
    // A successful LoadJobs changes the current folder of the whole process. Starting each row
    // elsewhere proves that LoadJobs itself moves to the program folder before it checks relative
    // targets.
    std::filesystem::current_path("/");
    platform::ScriptedDialog dialog;
    std::ostringstream errors;
    JobRunner runner(dialog, errors);
    runner.state().ProgramFolder = "C:\\";
    EXPECT_EQ(runner.LoadJobs(), c.loaded);
    EXPECT_EQ(BoxesOf(dialog), c.boxes);
    EXPECT_EQ(errors.str(), c.errors);
    EXPECT_EQ(runner.state().JobCount, c.job_count);
    EXPECT_EQ(runner.state().Jobs.size(), static_cast<size_t>(c.job_count));
    if (c.loaded) {
      EXPECT_EQ(platform::CurrentFolder(), "C:\\");
    }
  }
}

// ReadJobFile appends to the list, so LoadJobs has to empty it first. Otherwise Old.exe would
// still be in front, and as it is not on the drive the load would fail.
TEST_F(JobRunnerTest, LoadJobsStartsAfresh) {
  drive_.Write("App.exe", "");
  drive_.Write("Brindlow.ini", "[Files]\nrun=App.exe\n");
  JobRunner& runner = Runner();
  runner.state().Jobs.push_back({JobKind::kRun, "Old.exe"});
  runner.state().JobCount = 1;
  ASSERT_TRUE(runner.LoadJobs());
  ASSERT_EQ(runner.state().Jobs.size(), 1u);
  EXPECT_EQ(runner.state().Jobs[0].Target, "App.exe");
}

// The probe refuses a folder, and LoadJobs asks for it with kFalse, so no box appears at this
// level; FormLoad is the one that reports it.
TEST_F(JobRunnerTest, UnreadableJobFileFailsQuietly) {
  drive_.Write("Brindlow.ini/x", "");  // a folder by the job file's name
  EXPECT_FALSE(Runner().LoadJobs());
  EXPECT_TRUE(dialog_.shown().empty());
}

// There is no job file, so each run ends right after the folder and the prefix are set, and both
// can be read from the state. When COMSPEC is empty, not set or names a missing file, Long2Short
// gives "" and the prefix is just " /c ". Its leading blank is what RunCommandLine later takes as
// the sign that there is no interpreter.
TEST_F(JobRunnerTest, FormLoadFolderAndInterpreter) {
  drive_.Write("Tools/cmd.exe", "");
  drive_.Write("My Tools/cmd.exe", "");
  const std::string host_cmd = drive_.Host("Tools/cmd.exe");  // a host path as it stands
  struct Case {
    std::string program_folder;
    std::optional<std::string> comspec;
    // The folder must end with one separator, added only when it is not there yet: a backslash, or
    // "/" for a folder that starts with "/".
    std::string folder;
    std::string prefix;
  };
  const Case cases[] = {
      {"C:\\", "C:\\Tools\\cmd.exe", "C:\\", "C:\\Tools\\cmd.exe /c "},
      {"C:\\Tools", "C:\\Tools\\cmd.exe", "C:\\Tools\\", "C:\\Tools\\cmd.exe /c "},
      {"C:\\Tools\\", host_cmd, "C:\\Tools\\", (host_cmd.find(' ') == std::string::npos ? host_cmd : '"' + host_cmd + '"') + " /c "},
      {"C:\\", "", "C:\\", " /c "},
      {"C:\\", std::nullopt, "C:\\", " /c "},
#ifndef _WIN32
      // A host folder as it stands; a long name kept and quoted where there
      // are no short names.
      {"/opt/brindlow", "C:\\Tools\\Missing.exe", "/opt/brindlow/", " /c "},
      {"C:\\", "C:\\My Tools\\cmd.exe", "C:\\", "\"C:\\My Tools\\cmd.exe\" /c "},
#endif
  };
  for (const Case& c : cases) {
    platform::ScopedEnv comspec("COMSPEC", c.comspec);
    platform::ScriptedDialog dialog;
    JobRunner runner(dialog, errors_);
    EXPECT_EQ(runner.FormLoad(c.program_folder), 1);  // no job file
    EXPECT_EQ(runner.state().ProgramFolder, c.folder);
    EXPECT_EQ(runner.state().CommandPrefix, c.prefix);
    // A missing job file gives this one box, because LoadJobs looks for it without showing a
    // message.
    EXPECT_EQ(BoxesOf(dialog), std::vector<Box>{kNoConfig});
  }
}

// LoadJobs shows the first box and returns false, which makes FormLoad show the second. The file
// asks for silent mode, but neither box depends on that flag.
TEST_F(JobRunnerTest, FormLoadAfterEmptyJobFileShowsBothBoxes) {
  drive_.Write("Brindlow.ini", "[Settings]\r\nmode=silent\r\n");
  EXPECT_EQ(runner_.FormLoad("C:\\"), 1);
  EXPECT_EQ(BoxesOf(dialog_), (std::vector<Box>{kNoJobs, kNoConfig}));
}

// One job of each kind runs to the end. COMSPEC names the "true" tool, so the registrations start
// that tool with the built line as its arguments and no server is really registered. Status 0
// means that all four programs could be started; the runner does not look at their exit codes.
TEST_F(JobRunnerTest, FormLoadRunsJobs) {
  platform::ScopedSystemTools tools;
  platform::ScopedEnv comspec("COMSPEC", tools.Path("true"));
  drive_.Write("Lib/Player.dll", "");
  drive_.Write("Brindlow.ini", "[Files]\r\nreg=Lib\\Player.dll\r\nrun=" + tools.Path("true") +
                                   "\r\nwait=" + tools.FileName("true") + "\r\nunreg=Lib\\Player.dll\r\n");
  EXPECT_EQ(runner_.FormLoad("C:\\"), 0);
  EXPECT_EQ(BoxesOf(dialog_), std::vector<Box>{});
  EXPECT_EQ(errors_.str(), "");
}

// A registration that cannot start its interpreter sets the status to 1 but does not end the run,
// so the unreg job after the wait job is still tried and reported.
TEST_F(JobRunnerTest, RegistrationWithoutInterpreterIsSkippedAndReported) {
  platform::ScopedEnv comspec("COMSPEC", std::nullopt);
  drive_.Write("Lib/Player.dll", "");
  platform::ScopedSystemTools tools;
  drive_.Write("Brindlow.ini",
               "[Files]\r\nreg=Lib\\Player.dll\r\nwait=" + tools.Path("true") + "\r\nunreg=Lib\\Player.dll\r\n");
  EXPECT_EQ(runner_.FormLoad("C:\\"), 1);
  EXPECT_TRUE(dialog_.shown().empty());
  std::string errors = errors_.str();
  for (const char* verb : {"register", "unregister"}) {
    // "cannot " stands before the verb so that the search for "register" does not match inside
    // "unregister".
    std::string line = "Brindlow: cannot "s + verb + " Lib\\Player.dll: the command interpreter could not be";
    EXPECT_NE(errors.find(line), std::string::npos) << errors;
  }
  // Each report ends its line, so two line ends mean one report for each registration and none for
  // the wait job between them.
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 2);
}

// Data.txt exists, so LoadJobs accepts it and the failure comes only when it is started. Unlike a
// failed registration this ends the run at once, and the box appears even in silent mode.
TEST_F(JobRunnerTest, ProgramThatCannotStartEndsTheRun) {
  platform::ScopedEnv comspec("COMSPEC", std::nullopt);
  drive_.Write("Lib/Player.dll", "");
  drive_.Write("Data.txt", "not a program");
  // A registration after it would report itself on the error stream.
  drive_.Write("Brindlow.ini", "[Settings]\r\nmode=silent\r\n[Files]\r\nwait=Data.txt\r\nreg=Lib\\Player.dll\r\n");
  EXPECT_EQ(runner_.FormLoad("C:\\"), 1);
  EXPECT_EQ(BoxesOf(dialog_), (std::vector<Box>{{"Unable to start Data.txt: The program is not executable",
                                                 DialogIcon::kCritical, "Brindlow"}}));
  EXPECT_EQ(errors_.str(), "");
}

// The folder and file names are short enough to be their own short names, so the path comes back
// unchanged on a system with short names too.
TEST_F(JobRunnerTest, Long2Short) {
  drive_.Write("Tools/cmd.exe", "");
  EXPECT_EQ(runner_.Long2Short(""), "");
  EXPECT_EQ(runner_.Long2Short("C:\\Tools\\cmd.exe"), "C:\\Tools\\cmd.exe");
  EXPECT_EQ(runner_.Long2Short("C:\\Tools\\none.exe"), "");
}

}  // namespace
}  // namespace jobrunner
