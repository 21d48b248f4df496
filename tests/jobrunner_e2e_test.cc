// Brindlow as users run it: copied to the root of drive C: with its job file
// and stand-in programs, started with no input.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/test_system.h"
#include "tests/e2e_support.h"

namespace {

class BrindlowTest : public testing::Test {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_TEST_DRIVES();
    // Drive C: is Brindlow's folder, so its folder is a drive root.
    folder_.UseDrive('C', platform::kDriveFixed);
    brindlow_ = folder_.CopyProgram(e2e::BuiltProgram("Brindlow"), "c/Brindlow");
    folder_.WriteDriveMap("c/Drives.ini");
    folder_.Write("c/Lib/Player.dll", "");
    folder_.CopyProgram(e2e::BuiltProgram("napper"), "c/nap1500");
    folder_.CopyProgram(e2e::BuiltProgram("napper"), "c/Tools/nap300");
    folder_.Claim("c/Brindlow.ini");
  }

  // Runs Brindlow from another folder with the stand-in interpreter.
  // `interpreter`: COMSPEC, unset when nullopt.
  e2e::RunResult RunBrindlow(const std::string& job_file,
                             const std::optional<std::string>& interpreter = e2e::BuiltProgram("fake_interpreter")) {
    folder_.Write("c/Brindlow.ini", job_file);
    e2e::RunOptions options;
    options.folder = elsewhere_.path();
    options.set_env["FAKE_INTERPRETER_LOG"] = log_;
    options.unset_env = {"DISPLAY", "WAYLAND_DISPLAY"};  // boxes on the console
    if (interpreter) {
      options.set_env["COMSPEC"] = *interpreter;
    } else {
      options.unset_env.push_back("COMSPEC");
    }
    options.timeout_ms = 20000;
    return e2e::Run(brindlow_, options);
  }

  std::vector<std::string> Log() const {
    std::vector<std::string> lines;
    std::string text = e2e::ReadFile(log_);
    size_t pos = 0;
    for (size_t end; (end = text.find('\n', pos)) != std::string::npos; pos = end + 1) {
      lines.push_back(text.substr(pos, end - pos));
    }
    return lines;
  }

  // Position of a log line; -1 when absent.
  int LogIndex(const std::string& line) const {
    std::vector<std::string> lines = Log();
    auto it = std::find(lines.begin(), lines.end(), line);
    return it == lines.end() ? -1 : static_cast<int>(it - lines.begin());
  }

  std::string Interpreter(const std::string& args) const { return "interpreter\t" + folder_ / "c" + "\t" + args; }

  e2e::TempFolder folder_;
  e2e::TempFolder elsewhere_;
  std::string brindlow_;
  std::string log_ = elsewhere_ / "log.txt";
};

// How a job file names a program.
std::string Exe() { return e2e::kExe; }

// A box as the console shows it.
std::string Box(const std::string& kind, const std::string& text) {
  return "[" + kind + "] Brindlow\n" + text + "\n[OK]\n";
}

TEST_F(BrindlowTest, RunsJobsInOrderAndWaitsOnlyForWaitJobs) {
  e2e::RunResult r = RunBrindlow("[Files]\r\nreg=Lib\\Player.dll\r\nrun=nap1500" + Exe() + "\r\nwait=Tools\\nap300" +
                                 Exe() + "\r\n");
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "");
  // Registration ran in Brindlow's folder and was over before anything else.
  EXPECT_EQ(LogIndex(Interpreter("/c\tregsvr32.exe\tLib\\Player.dll")), 0);
  int run_started = LogIndex("nap1500 start");
  int wait_done = LogIndex("nap300 done");
  EXPECT_GT(run_started, 0);
  EXPECT_GT(wait_done, run_started);
  EXPECT_EQ(LogIndex("nap1500 done"), -1) << "the run job was waited for";
  EXPECT_TRUE(e2e::WaitUntil([&] { return LogIndex("nap1500 done") >= 0; }, 10000));
}

TEST_F(BrindlowTest, SilentModeReachesTheInterpreter) {
  e2e::RunResult r = RunBrindlow(
      "[Files]\r\nunreg=C:\\Lib\\Player.dll\r\nreg=Lib\\Player.dll\r\n[Settings]\r\nmode=silent\r\n");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(Log(), (std::vector<std::string>{Interpreter("/c\tregsvr32.exe\t/s\t/u\tC:\\Lib\\Player.dll"),
                                             Interpreter("/c\tregsvr32.exe\t/s\tLib\\Player.dll")}));
}

// Saved by Notepad as "Unicode", in either byte order.
TEST_F(BrindlowTest, JobFileInUtf16IsRead) {
  for (bool big_endian : {false, true}) {
    std::filesystem::remove(log_);
    e2e::RunResult r = RunBrindlow(e2e::Utf16WithMark(
        "[Files]\r\nreg=Lib\\Player.dll\r\n[Settings]\r\nmode=silent\r\n", big_endian));
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(Log(), std::vector<std::string>{Interpreter("/c\tregsvr32.exe\t/s\tLib\\Player.dll")}) << big_endian;
  }
}

TEST_F(BrindlowTest, MissingTargetRunsNothing) {
  e2e::RunResult r =
      RunBrindlow("[Files]\r\nreg=Lib\\Player.dll\r\nwait=Tools\\nap300" + Exe() + "\r\nrun=Missing.exe\r\n");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, Box("warning", "FILE NOT FOUND: Missing.exe") +
                       Box("information", "Unable to get config from Brindlow.ini"));
  EXPECT_FALSE(e2e::FileExists(log_));
}

TEST_F(BrindlowTest, EmptyJobFileShowsBothBoxes) {
  e2e::RunResult r = RunBrindlow("; nothing to do\r\n[Files]\r\n");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, Box("information", "No jobs to run found in Brindlow.ini") +
                       Box("information", "Unable to get config from Brindlow.ini"));
}

TEST_F(BrindlowTest, ProgramThatCannotStartEndsTheRun) {
  folder_.Write("c/Readme.exe", "not a program");
  e2e::RunResult r =
      RunBrindlow("[Settings]\r\nmode=silent\r\n[Files]\r\nrun=Readme.exe\r\nwait=Tools\\nap300" + Exe() + "\r\n");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, Box("error", "Unable to start Readme.exe: The program is not executable"));
  EXPECT_FALSE(e2e::FileExists(log_));
}

TEST_F(BrindlowTest, TargetWithQuoteIsRefused) {
  // Windows names cannot hold a quote: there the file is never made.
  folder_.Write("c/Lib/x\" & evil.dll", "");
  e2e::RunResult r = RunBrindlow("[Settings]\r\nmode=silent\r\n[Files]\r\nwait=Tools\\nap300" + Exe() +
                                 "\r\nreg=Lib\\x\" & evil.dll\r\n");
  EXPECT_EQ(r.exit_code, 1);
  // Silent: one line instead of a box.
  EXPECT_EQ(r.err, "Brindlow: INVALID FILENAME: Lib\\x\" & evil.dll\n" +
                       Box("information", "Unable to get config from Brindlow.ini"));
  EXPECT_FALSE(e2e::FileExists(log_));
}

TEST_F(BrindlowTest, ProgramsLeftRunningAreReapedOnceEnded) {
  SKIP_ON_WINDOWS("Windows keeps no ended children to reap");
  if (!e2e::FileExists("/proc/self/stat")) GTEST_SKIP() << "no /proc to count children in";
  folder_.CopyProgram(e2e::BuiltProgram("napper"), "c/nap0");
  folder_.CopyProgram(e2e::BuiltProgram("sibling_census"), "c/census");
  std::string jobs = "[Files]\r\n";
  for (int i = 0; i < 20; ++i) jobs += "run=nap0\r\n";
  // The census, waited for, sees whether Brindlow reaps while it waits; the
  // registration after it shows the wait itself was not disturbed.
  jobs += "wait=census\r\nreg=Lib\\Player.dll\r\n";
  e2e::RunResult r = RunBrindlow(jobs);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "");
  std::vector<std::string> log = Log();
  auto census =
      std::find_if(log.begin(), log.end(), [](const std::string& l) { return l.starts_with("siblings "); });
  ASSERT_NE(census, log.end()) << "the census did not run";
  EXPECT_EQ(*census, "siblings 0") << "children of Brindlow left unreaped";
  EXPECT_GT(LogIndex(Interpreter("/c\tregsvr32.exe\tLib\\Player.dll")), census - log.begin());
}

TEST_F(BrindlowTest, RegistrationWithoutInterpreterIsSkipped) {
  std::filesystem::remove(folder_ / "c/Drives.ini");  // POSIX: Brindlow's folder lies on Z: now
  const std::string missing = elsewhere_ / "no such interpreter";
  struct Case {
    std::optional<std::string> comspec;
    std::string why;
  } cases[] = {
      {std::nullopt, "no command interpreter is named"},
      {missing, "COMSPEC names " + missing + ", a file that is not there"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(log_);
    e2e::RunResult r = RunBrindlow("[Files]\r\nreg=Lib\\Player.dll\r\nwait=Tools\\nap300" + Exe() + "\r\n", c.comspec);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, "Brindlow: cannot register Lib\\Player.dll: the command interpreter could not be started (" +
                         c.why + ")\n");
    EXPECT_EQ(Log(), (std::vector<std::string>{"nap300 start", "nap300 done"})) << c.why;
  }
}

// Not a check: prints what waiting costs. Run with
// --gtest_also_run_disabled_tests --gtest_filter='*WaitingCost*'.
TEST_F(BrindlowTest, DISABLED_WaitingCost) {
  folder_.CopyProgram(e2e::BuiltProgram("napper"), "c/nap3000");
  e2e::RunResult r = RunBrindlow("[Files]\r\nwait=nap3000" + Exe() + "\r\n");
  EXPECT_EQ(r.exit_code, 0);
  std::printf("CPU time of Brindlow waiting 3 s: %.1f ms\n", r.cpu_seconds * 1000);
}

}  // namespace
