/*
 * Starts helper programs, batch files and the command interpreter and checks what reached them and
 * what they returned. The fixture gives each test a fresh folder and points RECORD_ARGS_TO at a
 * file in it; a started record_args inherits the variable and writes the file, which Record reads
 * back. Other tests fill the folder with files of their own to check path search, short paths and
 * whether a process still runs.
 */
#include "platform/process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/process_status.h"
#include "platform/program.h"
#include "platform/wide_text.h"
#include "platform/windows_api.h"

namespace platform {
namespace {

using Args = std::vector<std::string>;
namespace fs = std::filesystem;

// A fresh folder (its name holds a blank) under the temporary folder.
class Scratch {
 public:
  Scratch() {
    for (int i = 0; path_.empty(); ++i) {
      fs::path p = fs::temp_directory_path() /
                   ("vt test " + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(i));
      // create_directory gives false for a folder that is already there, so the number rises until
      // a new one is made; the process id keeps runs at the same time apart.
      if (fs::create_directory(p)) path_ = p.string();
    }
  }
  ~Scratch() {
    std::error_code ec;
    // The form with an error code does not throw when a file is still held open, which a
    // destructor must not do.
    fs::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "\\" + name; }

 private:
  std::string path_;
};

std::string Tool(const std::string& name) { return ProgramHostFolder() + "\\" + name + ".exe"; }

// Sets (or with nullptr removes) a variable of ours, which children inherit,
// and puts the old value back.
class ScopedEnv {
 public:
  // The old value is read before Set changes it. One that reads as empty counts as absent, so the
  // variable is removed at the end, not set to "".
  ScopedEnv(const std::string& name, const char* value) : name_(name), had_(!GetEnv(name).empty()), old_(GetEnv(name)) {
    Set(value ? std::optional<std::string>(value) : std::nullopt);
  }
  ~ScopedEnv() { Set(had_ ? std::optional<std::string>(old_) : std::nullopt); }

 private:
  void Set(const std::optional<std::string>& value) {
    SetEnvironmentVariableW(Wide(name_).c_str(), value ? Wide(*value).c_str() : nullptr);
  }
  std::string name_;
  bool had_;
  std::string old_;
};

// What record_args wrote: its working folder, then its arguments.
Args Record(const std::string& path) {
  // A file that cannot be opened gives no words, so callers check for an empty record before they
  // take its front.
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  Args words;
  std::string word;
  for (char c : text.str()) {
    // A NUL ends each word, so empty arguments survive: "a\0\0b\0" gives "a", "" and "b". Text
    // after the last NUL is dropped.
    if (c == '\0') {
      words.push_back(word);
      word.clear();
    } else {
      word.push_back(c);
    }
  }
  return words;
}

class ProcessWin32Test : public testing::Test {
 protected:
  ProcessWin32Test() : record_to_("RECORD_ARGS_TO", (scratch_ / "record").c_str()) {}
  // Must stay declared before record_to_: the folder has to exist when its path is put into the
  // variable, and it is removed only after the variable is restored.
  Scratch scratch_;
  ScopedEnv record_to_;
};

TEST_F(ProcessWin32Test, ArgumentsReachAWindowsProgramUnchanged) {
  // Backslashes are plain text on a Windows command line unless a quote follows them. "C:\a b\"
  // needs quotes for its blank, so its last backslash must be doubled or it would make the closing
  // quote literal.
  const Args args = {"",        "plain",         "two words",  "tab\there",     "say \"hi\"", "\"",
                     "C:\\x\\", "C:\\a b\\",     "a\\\\b",     "back\\\"quote", "\\\\\"",     "\\",
                     "db=Vantorra Amiga", "fn=\"x y\"", "  lead"};
  const std::string folder = scratch_.path();
  std::string error;
  std::optional<Process> p = StartProgram(Tool("record_args"), args, folder, &error);
  ASSERT_TRUE(p) << error;
  EXPECT_EQ(p->Wait(), 0);
  Args record = Record(scratch_ / "record");
  ASSERT_FALSE(record.empty());
  // Compares the folders themselves, as the program may see the same one spelled differently.
  EXPECT_TRUE(fs::equivalent(record.front(), folder)) << record.front() << " is not the working folder";
  record.erase(record.begin());
  EXPECT_EQ(record, args);
}

TEST_F(ProcessWin32Test, ExitCodesAndFailuresToStart) {
  ScopedEnv exit_code("RECORD_ARGS_EXIT", "7");
  std::string error;
  std::optional<Process> p = StartProgram(Tool("record_args"), {}, "", &error);
  ASSERT_TRUE(p) << error;
  EXPECT_EQ(p->Wait(), 7);
  // Wait leaves the handle open, so the exit code can be read until the Process is destroyed.
  EXPECT_EQ(p->Wait(), 7) << "an ended process can be asked again";

  EXPECT_FALSE(StartProgram(scratch_ / "missing.exe", {}, "", &error));
  EXPECT_EQ(error, "The program does not exist");
  EXPECT_FALSE(StartProgram(scratch_.path(), {}, "", &error));
  EXPECT_EQ(error, "The program is a folder");
  // It exists and is no folder, so it passes the checks made first and is refused only by
  // CreateProcessW.
  std::ofstream(scratch_ / "not a program.exe") << "text";
  error.clear();
  EXPECT_FALSE(StartProgram(scratch_ / "not a program.exe", {}, "", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(StartProgram(Tool("record_args"), {}, scratch_ / "no such folder", &error));
}

TEST_F(ProcessWin32Test, TheInterpreterGetsItsLineAsBuilt) {
  const std::string interpreter = GetEnv("COMSPEC");
  ASSERT_FALSE(interpreter.empty());
  std::string error;
  std::optional<Process> p = StartProgramWithCommandTail(interpreter, "/c  exit 3", "", &error);
  ASSERT_TRUE(p) << error;
  EXPECT_EQ(p->WaitReapingOthers(), 3);

  // The line the job runner builds: a blank after "/c", the target quoted.
  ASSERT_EQ(Tool("record_args").find(' '), std::string::npos) << "the build folder holds a blank";
  // The tool's path stands unquoted in the tail, so a blank in it would cut it in two.
  p = StartProgramWithCommandTail(interpreter, "/c  " + Tool("record_args") + " /s /u \"Lib\\Player 2.dll\"",
                                  scratch_.path(), &error);
  ASSERT_TRUE(p) << error;
  EXPECT_EQ(p->Wait(), 0);
  Args record = Record(scratch_ / "record");
  ASSERT_FALSE(record.empty());
  record.erase(record.begin());
  EXPECT_EQ(record, (Args{"/s", "/u", "Lib\\Player 2.dll"}));
}

TEST_F(ProcessWin32Test, ABatchFilesArgumentsStayText) {
  // "%~dp0" is the batch file's own folder. The ">" follows "%2" directly, since a blank before it
  // would be echoed into the file.
  std::ofstream(scratch_ / "show.cmd", std::ios::binary) << "@echo %1 %2> \"%~dp0shown.txt\"\r\n";
  std::string error;
  // Outside quotes "&" would start a second command and ">" would write to a file named y; the
  // quotes echoed below show how the arguments stayed text.
  std::optional<Process> p = StartProgram(scratch_ / "show.cmd", {"Tom&Jerry.adf", "x>y"}, scratch_.path(), &error);
  ASSERT_TRUE(p) << error;
  EXPECT_EQ(p->Wait(), 0);
  std::ifstream in(scratch_ / "shown.txt");
  std::string shown;
  std::getline(in, shown);
  EXPECT_EQ(shown, "\"Tom&Jerry.adf\" \"x>y\"");
  EXPECT_FALSE(fs::exists(scratch_ / "y")) << "an argument was read as a redirection";

  // The interpreter expands "%" even within quotes, so quoting cannot keep this argument as text
  // and the start is refused.
  EXPECT_FALSE(StartProgram(scratch_ / "show.cmd", {"%COMSPEC%"}, "", &error));
  // Capitals and the trailing dot must not hide that this is a batch file. The quote in the
  // argument would end the quoting and let the echo run.
  EXPECT_FALSE(StartProgram(scratch_ / "SHOW.CMD.", {"a\" & echo x > y & \""}, "", &error));
  EXPECT_FALSE(fs::exists(scratch_ / "y"));
}

TEST_F(ProcessWin32Test, RunningUntilItEndsAndWaitedFor) {
  EXPECT_TRUE(ProcessIsRunning(CurrentProcessId()));
  const std::string napper = scratch_ / "nap2000.exe";
  fs::copy_file(Tool("napper"), napper);
  ScopedEnv log("FAKE_INTERPRETER_LOG", (scratch_ / "log").c_str());
  std::string error;
  std::optional<Process> p = StartProgram(napper, {}, "", &error);
  ASSERT_TRUE(p) << error;
  EXPECT_TRUE(ProcessIsRunning(p->pid()));
  // Our open handle also keeps the system from giving the id to a new process before the next
  // check.
  EXPECT_EQ(p->Wait(), 0);
  // Ended, while our handle still holds it.
  EXPECT_FALSE(ProcessIsRunning(p->pid()));
  std::ifstream in(scratch_ / "log");
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "nap2000 start\nnap2000 done\n") << "the wait ended before the program did";

  EXPECT_FALSE(ProcessIsRunning(0));
  EXPECT_FALSE(ProcessIsRunning(-5));
  // Above 0xFFFFFFFF; cut to 32 bits it would be 0, so the range is checked before the cast.
  EXPECT_FALSE(ProcessIsRunning(int64_t{1} << 40));
  ReapEndedChildren();  // nothing to do, nothing to break
}

TEST_F(ProcessWin32Test, SearchPathWalksPathWithPathext) {
  // Empty files are enough, as the search looks only at whether a name is a file and not a folder.
  std::ofstream(scratch_ / "tool.exe") << "";
  fs::create_directory(scratch_ / "with ; semicolon");
  std::ofstream(scratch_ / "with ; semicolon\\other.cmd") << "";
  std::ofstream(scratch_ / "plain") << "";
  // "/" binds tighter than "+", so the scratch paths are joined first. The quotes in PATH keep the
  // semicolon in the folder's name from splitting it.
  ScopedEnv path("PATH", ("C:\\missing;\"" + scratch_ / "with ; semicolon" + "\";" + scratch_.path()).c_str());
  ScopedEnv pathext("PATHEXT", ".COM;.EXE;.CMD");
  struct Case {
    std::string name;
    std::optional<std::string> found;
  } cases[] = {
      {"tool", scratch_ / "tool.EXE"},  // the extension as PATHEXT spells it
      {"TOOL.EXE", scratch_ / "TOOL.EXE"},
      {"other", scratch_ / "with ; semicolon\\other.CMD"},
      {"plain", std::nullopt},  // no extension, none of PATHEXT's
      {"missing", std::nullopt},
      {"sub\\tool.exe", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(SearchPath(c.name), c.found) << c.name;
}

TEST_F(ProcessWin32Test, ShortPathNamesTheSameFile) {
  // Both names are too long for the short form and hold blanks, so the long path given back
  // unchanged would fail the check for blanks.
  fs::create_directory(scratch_ / "a long folder name");
  const std::string file = scratch_ / "a long folder name\\a long file name.txt";
  std::ofstream(file) << "x";
  // The system chooses the short form (Wine's differs from Windows'): any
  // that holds no blank and names the same file will do.
  const std::string short_path = ShortPath(file);
  ASSERT_FALSE(short_path.empty());
  EXPECT_EQ(short_path.find(' '), std::string::npos) << short_path;
  EXPECT_TRUE(fs::equivalent(short_path, file)) << short_path;
  EXPECT_EQ(ShortPath(scratch_ / "missing.txt"), "");
  EXPECT_EQ(ShortPath(""), "");
}

}  // namespace
}  // namespace platform
