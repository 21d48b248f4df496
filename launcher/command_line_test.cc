/*
 * Runs the whole launcher through LauncherHarness with one command line at a time and checks what
 * came of it: the parsed parameters through the inspect hook, the messages through the log. Each
 * run gets a fresh harness, so no state or log line carries over to the next case.
 */
#include <gtest/gtest.h>

#include "launcher/launcher_harness.h"

namespace launcher {
namespace {

// The log lines the command line produces, after "App Path".
std::vector<std::string> CommandLineLines(const LauncherHarness::Result& r) {
  // Skips the first three log lines, then collects up to the database line of the next step, or up
  // to "Bye!" when parsing stopped the run.
  std::vector<std::string> out;
  for (size_t i = 3; i < r.log.size(); ++i) {
    if (r.log[i].rfind("--> Database: [", 0) == 0 || r.log[i] == "Bye!") break;
    out.push_back(r.log[i]);
  }
  return out;
}

// A pattern takes its first match wherever it stands, even inside a word: "squid=5" gives id 5,
// and in "fn=mydb=x.adf db=Foo" the db= within the file name wins over the later one.
TEST(ParseCommandLine, RecognisesEachParameterAnywhere) {
  struct Case {
    // A value ends where its pattern ends, so "id=12abc" gives 12 and "wait=10" gives 1, while
    // "wait=2" and "emu=abc" match nothing and leave the defaults. Only a blank or a quote ends an
    // unquoted db, so a tab becomes part of it.
    std::string text;
    std::string db, id, fn, emu;
    Truth wait;
  } cases[] = {
      {"db=A fn=x.adf", "A", "", "x.adf", "-1", kFalse},
      {"db=A db=B id=1", "A", "1", "", "-1", kFalse},
      {"DB=x FN=y WAIT=1", "x", "", "y", "-1", kTrue},
      {"Database=x id=2", "x", "2", "", "-1", kFalse},
      {"db=Vantorra Amiga id=1", "Vantorra", "1", "", "-1", kFalse},
      {"db=\"Vantorra Amiga\" id=1", "Vantorra Amiga", "1", "", "-1", kFalse},
      {"db= db=\"\" db=ok id=1", "ok", "1", "", "-1", kFalse},
      {"db=x id=12abc", "x", "12", "", "-1", kFalse},
      {"db=x game=7", "x", "7", "", "-1", kFalse},
      {"db=x gameid=7", "x", "7", "", "-1", kFalse},
      {"db=x squid=5", "x", "5", "", "-1", kFalse},
      {"fn=mydb=x.adf db=Foo", "x.adf", "", "mydb=x.adf", "-1", kFalse},
      {"db=Foo\tfn=x.adf", "Foo\tfn=x.adf", "", "x.adf", "-1", kFalse},
      {"db=x id=1 emu=abc", "x", "1", "", "-1", kFalse},
      {"db=x id=1 emu=\"2\"", "x", "1", "", "2", kFalse},
      {"db=x id=1 emulator=3 wait=\"1\"", "x", "1", "", "3", kTrue},
      {"db=x id=1 wait=0", "x", "1", "", "-1", kFalse},
      {"db=x id=1 wait=2", "x", "1", "", "-1", kFalse},
      {"db=x id=1 wait=10", "x", "1", "", "-1", kTrue},
      {"db=x filename=\"Space Game.adf\"", "x", "", "Space Game.adf", "-1", kFalse},
  };
  for (const Case& c : cases) {
    LauncherHarness h;
    CommandLineParams params;
    // Copies the parameters during the run for the checks after it.
    h.inspect = [&](const LauncherState& s) { params = s.Params; };
    h.Run(c.text);
    EXPECT_EQ(params.Db, c.db) << c.text;
    EXPECT_EQ(params.Id, c.id) << c.text;
    EXPECT_EQ(params.Fn, c.fn) << c.text;
    EXPECT_EQ(params.Emu, c.emu) << c.text;
    EXPECT_EQ(params.Wait, c.wait) << c.text;
  }
}

// Values found before a failure are logged all the same: "fn=paid=3.adf" logs id 3 and the file
// name, then fails for having both. An unclosed quote or a blank before "=" keeps db from matching
// at all.
TEST(ParseCommandLine, LogsEachValueAndStopsOnBadInput) {
  using Lines = std::vector<std::string>;
  struct Case {
    std::string text;
    Lines want;
  } cases[] = {
      {"db=\"Vantorra Amiga\" id=1 emu=\"2\" wait=\"1\"",
       {"--> Command line: [db=\"Vantorra Amiga\" id=1 emu=\"2\" wait=\"1\"]", "--> db param: [Vantorra Amiga]",
        "--> id param: [1]", "--> emu param: [2]", "--> wait param: [1]"}},
      {"db=x fn=y.adf wait=2",
       {"--> Command line: [db=x fn=y.adf wait=2]", "--> db param: [x]", "--> filename param: [y.adf]",
        "--> emu param missing: using -1 (default)", "--> wait param missing: using 0 (default)"}},
      {"db=x fn=paid=3.adf",
       {"--> Command line: [db=x fn=paid=3.adf]", "--> db param: [x]", "--> id param: [3]",
        "--> filename param: [paid=3.adf]", "--> Please specify only one of id/filename params in command line."}},
      {"db=x wait=1",
       {"--> Command line: [db=x wait=1]", "--> db param: [x]",
        "--> Missing or invalid id/filename param in command line."}},
      {"db=\"Vantorra Amiga id=1",
       {"--> Command line: [db=\"Vantorra Amiga id=1]", "--> Missing or invalid database in command line."}},
      {"db = x id=1", {"--> Command line: [db = x id=1]", "--> Missing or invalid database in command line."}},
  };
  for (const Case& c : cases) {
    LauncherHarness h;
    LauncherHarness::Result r = h.Run(c.text);
    EXPECT_EQ(CommandLineLines(r), c.want) << c.text;
    EXPECT_EQ(r.log.back(), "Bye!");
  }
}

TEST(ParseCommandLine, EmptyCommandLineShowsUsageAndStops) {
  LauncherHarness h;
  LauncherHarness::Result r = h.Run("");
  ASSERT_EQ(h.dialog.shown().size(), 1u);
  EXPECT_EQ(h.dialog.shown()[0].text, UsageText("Quorvel.exe"));
  EXPECT_EQ(h.dialog.shown()[0].title, "Vantorra Launcher v1.0");
  EXPECT_EQ(h.dialog.shown()[0].icon, platform::DialogIcon::kInformation);
  EXPECT_EQ(h.dialog.shown()[0].buttons, platform::DialogButtons::kOk);
  // Three start-up lines, the usage message and "Bye!"; there is no "Command line" entry, as empty
  // text fails before that is logged.
  ASSERT_EQ(r.log.size(), 5u);
  EXPECT_EQ(r.log[3], "--> Empty command line - usage shown in MsgBox");
  EXPECT_EQ(r.log[4], "Bye!");
  EXPECT_EQ(r.exit_code, 1);
}

// The huge text is well formed, with a value of 1048576 characters. The binary one holds each byte
// value once and has no "db=", so it fails at the database.
TEST(ParseCommandLine, HostileTextEndsCleanly) {
  std::string huge = "db=" + std::string(1 << 20, 'x') + " id=1";
  std::string binary;
  for (int i = 0; i < 256; ++i) binary.push_back(static_cast<char>(i));
  for (const std::string& text : std::vector<std::string>{huge, binary, "db=\xff\xfe fn=\x80\x81.adf"}) {
    LauncherHarness h;
    LauncherHarness::Result r = h.Run(text);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.log.back(), "Bye!");
  }
}

}  // namespace
}  // namespace launcher
