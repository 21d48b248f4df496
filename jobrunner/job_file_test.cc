/*
 * Feeds job file texts straight to ReadJobFile, with no file on disk, and compares the resulting
 * jobs, their count and the silent flag. A table covers the line rules, one text per row and each
 * with a fresh state. Further tests cover a silent flag set beforehand and very large inputs,
 * where the reading time must grow in step with the size.
 */
#include "jobrunner/job_file.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace jobrunner {
namespace {

using namespace std::string_literals;

// A JobEntry with an equality operator, which JobEntry itself does not have, so that whole job
// lists can be compared at once.
struct Job {
  JobKind kind;
  std::string target;
  bool operator==(const Job&) const = default;
};

// GoogleTest calls this when a comparison fails. PrintToString escapes the target, so tabs and
// zero bytes stay visible.
void PrintTo(const Job& job, std::ostream* os) {
  *os << static_cast<int>(job.kind) << ":" << testing::PrintToString(job.target);
}

std::vector<Job> JobsOf(const JobRunnerState& state) {
  std::vector<Job> jobs;
  for (const JobEntry& e : state.Jobs) jobs.push_back({e.Kind, e.Target});
  return jobs;
}

constexpr JobKind kUnreg = JobKind::kUnreg;
constexpr JobKind kReg = JobKind::kReg;
constexpr JobKind kRun = JobKind::kRun;
constexpr JobKind kWait = JobKind::kWait;

// Each row pairs a text with the full list of jobs it must give, in order. An empty list means
// that the lines are skipped without any error.
TEST(JobFileTest, Lines) {
  struct Case {
    std::string content;
    std::vector<Job> jobs;
    bool silent = false;
  };
  const Case cases[] = {
      {"[Files]\r\nunreg=a.dll\r\nreg=b.dll\r\nrun=c.exe\r\nwait=d.exe\r\n",
       {{kUnreg, "a.dll"}, {kReg, "b.dll"}, {kRun, "c.exe"}, {kWait, "d.exe"}}},
      {"[Files]\nreg=", {}},
      {"[Files]\n=x.dll", {}},
      {"[Files]\n  = x.dll", {}},
      {"[Files]\nreg = x.dll", {{kReg, "x.dll"}}},
      {"[Files]\n   reg   =   x.dll   ", {{kReg, "x.dll"}}},
      {"[Files]\nrun=App.exe ; start it", {{kRun, "App.exe ; start it"}}},
      {"[Files]\nReg=x.dll", {}},
      {"[Files]\nREG=x.dll", {}},
      {"[Files]\nregister=x.dll", {}},
      {"[Files]\nreg=a=b.dll", {{kReg, "a=b.dll"}}},
      {"[Files]\nreg x.dll", {}},
      {"[Files]\n;reg=x.dll\n  ;run=y.exe", {}},
      {"[Files]\nreg=a.dll\nreg=a.dll", {{kReg, "a.dll"}, {kReg, "a.dll"}}},
      // Sections.
      {"reg=early.dll\n[Files]\nreg=late.dll", {{kReg, "late.dll"}}},
      {"[Files]\nreg=a.dll\n[]\nreg=b.dll", {{kReg, "a.dll"}, {kReg, "b.dll"}}},
      {"[ Files ]\nreg=a.dll", {}},
      {"[files]\nreg=a.dll", {}},
      {"[Other]\nreg=a.dll\n[Settings]\nreg=b.dll", {}},
      {"[Files]\nreg=a.dll\n[Other]\nreg=b.dll\n[Files]\nreg=c.dll", {{kReg, "a.dll"}, {kReg, "c.dll"}}},
      {"  [Files]  \nreg=a.dll", {{kReg, "a.dll"}}},
      {"[Settings]\n[Files]\t\nreg=a.dll", {}},  // not a header: still in Settings
      {"[Files]\n[x\nreg=a.dll", {{kReg, "a.dll"}}},
      // Tabs are not blanks here.
      {"[Files]\n\treg=a.dll", {}},
      {"[Files]\nreg=\ta.dll\t", {{kReg, "\ta.dll\t"}}},
      // Silent mode, wherever it stands, only from the exact words.
      {"[Files]\nreg=a.dll\n[Settings]\nmode=silent", {{kReg, "a.dll"}}, true},
      {"[Settings]\n mode = silent \nmode=loud\n[Files]\nreg=a.dll", {{kReg, "a.dll"}}, true},
      {"[Settings]\nmode=Silent\nMode=silent\n[Files]\nmode=silent", {}, false},
      {"[Settings]\n;mode=silent", {}, false},
      // Line ends and stray bytes.
      {"[Files]\rreg=a.dll\rreg=b.dll\nreg=c.dll", {{kReg, "a.dll"}, {kReg, "b.dll"}, {kReg, "c.dll"}}},
      {"[Files]\nreg=a\0b.dll\nre\0g=c.dll"s, {{kReg, "a\0b.dll"s}}},
      // Written on Windows: ANSI code page, or UTF-8 after a mark.
      {"[Files]\r\nrun=Pok\xE9mon.exe\r\n", {{kRun, "Pok\xC3\xA9mon.exe"}}},
      {"[Files]\r\nrun=Pok\xC3\xA9mon.exe\r\n", {{kRun, "Pok\xC3\xA9mon.exe"}}},
      {"\xEF\xBB\xBF[Files]\r\nrun=a.exe", {{kRun, "a.exe"}}},
  };
  // The texts are printed escaped because many differ only in blanks, line ends or zero bytes.
  for (const Case& c : cases) {
    JobRunnerState state;
    ReadJobFile(c.content, &state);
    EXPECT_EQ(JobsOf(state), c.jobs) << testing::PrintToString(c.content);
    // JobCount is stored apart from the list, so it is checked on its own.
    EXPECT_EQ(state.JobCount, static_cast<int32_t>(c.jobs.size())) << testing::PrintToString(c.content);
    EXPECT_EQ(state.Silent, c.silent ? kTrue : kFalse) << testing::PrintToString(c.content);
  }
}

// The table starts from kFalse and cannot show this: a flag that is already set must survive a
// file with another mode.
TEST(JobFileTest, NeverClearsSilentMode) {
  JobRunnerState state;
  state.Silent = kTrue;
  ReadJobFile("[Settings]\nmode=loud\n", &state);
  EXPECT_EQ(state.Silent, kTrue);
}

// Quadratic reading would run into the test's time limit.
TEST(JobFileTest, LargeFiles) {
  // This is ten times kJobFileMaxBytes. ReadJobFile has no size limit of its own; LoadJobs applies
  // it when it reads the file.
  const size_t kSize = 10 << 20;
  struct Case {
    std::string content;
    size_t target_size;  // 0: no job
  };
  const Case cases[] = {
      {"[Files]\nreg=" + std::string(kSize, 'x'), kSize},  // one long line, no end
      {"[Files]\n" + std::string(kSize, '\0'), 0},
      {"[Files]\n" + std::string(kSize, '\r'), 0},
  };
  for (const Case& c : cases) {
    JobRunnerState state;
    ReadJobFile(c.content, &state);
    // The assertion must stop the test here, since Jobs[0] below needs an entry.
    ASSERT_EQ(state.Jobs.size(), c.target_size ? 1u : 0u);
    if (c.target_size) {
      EXPECT_EQ(state.Jobs[0].Target.size(), c.target_size);
    }
  }
  // Here the number of lines is large instead of their length: 500000 lines of 11 bytes, about 5.5
  // million bytes, and equal targets are all kept.
  JobRunnerState many;
  std::string lines = "[Files]\n";
  for (int i = 0; i < 500000; ++i) lines += "run=a.exe\r\n";
  ReadJobFile(lines, &many);
  EXPECT_EQ(many.JobCount, 500000);
}

}  // namespace
}  // namespace jobrunner
