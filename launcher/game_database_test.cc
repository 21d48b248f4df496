/*
 * Runs the database stages of the launcher against real .mdb fixtures and judges them by log
 * lines, exit code and the state left behind. Some tests call single stages through Open, with the
 * state they need set by hand; others start a whole run from a command line, so that exceptions
 * reach the handler in FormLoad. Log positions matter throughout: a run that ends in order closes
 * with "Bye!", and the line before it tells why a failed run stopped.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "launcher/components/jet/jet_database_engine.h"
#include "launcher/launcher_harness.h"

namespace launcher {
namespace {

std::string Fixture(const std::string& name) { return std::string(FIXTURES_DIR) + "/" + name; }

class DatabaseTest : public ::testing::Test {
 protected:
  // Drive letters mapped to temporary folders.
  void SetUp() override { SKIP_WITHOUT_TEST_DRIVES(); }

  // The tests need the real Jet engine, as they read actual database files.
  DatabaseTest() {
    h_.create_database_engine = [] { return std::make_unique<JetDatabaseEngine>(); };
  }

  // Opens `fixture` and runs `body`; returns the log after "Opened Database"'s predecessors.
  LauncherHarness::Result Open(const std::string& fixture, const std::function<void(Launcher&)>& body = nullptr) {
    return h_.RunStages([&](Launcher& l) {
      // The stages that normally find the database and the game paths are not run here, so their
      // results are put in place by hand. Without ValidGamePathFound no record could get a true
      // LaunchFlag.
      l.mutable_state().DatabaseFile = Fixture(fixture);
      l.mutable_state().ValidGamePathFound = kTrue;
      l.OpenGameDatabase();
      if (body) body(l);
      l.QuitLauncher();
    });
  }

  // Drops the two lines logged before the database opens, so index 0 is "Opened Database". The log
  // must hold at least two lines, or the range is invalid.
  static std::vector<std::string> Tail(const LauncherHarness::Result& r) {
    return std::vector<std::string>(r.log.begin() + 2, r.log.end());
  }

  LauncherHarness h_;
};

// The fixtures cover both sides of the limit and minor numbers above 9: major 1 with minor 15
// counts as 2.5 and passes, while 2.4 is refused.
TEST_F(DatabaseTest, VersionIsCheckedAgainstTwoPointFive) {
  struct Case {
    std::string fixture;
    std::string line;
    int exit_code;
  } cases[] = {
      {"games.mdb", "--> Database version validated [2.5]", 0},
      {"config-v3.mdb", "--> Database version validated [3]", 0},
      {"config-v2-12.mdb", "--> Database version validated [3.2]", 0},
      {"config-v1-15.mdb", "--> Database version validated [2.5]", 0},
      {"config-multi.mdb", "--> Database version validated [3]", 0},  // first row only
      {"config-v24.mdb", "--> Minimum required Vantorra database version: [2.5], you have: [2.4]", 1},
      {"config-empty.mdb", "--> Missing Version/Update info in Config Table!", 1},
  };
  for (const Case& c : cases) {
    LauncherHarness::Result r = Open(c.fixture);
    std::vector<std::string> tail = Tail(r);
    // The opening line, the verdict on the version and "Bye!"; a failure takes the place of the
    // verdict and adds no line.
    ASSERT_EQ(tail.size(), 3u) << c.fixture;
    EXPECT_EQ(tail[0], "--> Opened Database");
    EXPECT_EQ(tail[1], c.line) << c.fixture;
    EXPECT_EQ(tail[2], "Bye!");
    EXPECT_EQ(r.exit_code, c.exit_code) << c.fixture;
  }
}

// Uses a whole run for each case, because the errors are thrown out of OpenGameDatabase and only
// FormLoad turns them into a log line.
TEST_F(DatabaseTest, BrokenConfigFailsThroughTheTrap) {
  struct Case {
    std::string fixture;
    std::string starts;
  } cases[] = {
      {"config-no-officialupdate.mdb", "--> Error in Form_Load(): "},
      {"config-null-major.mdb", "--> Error in Form_Load(): Invalid use of Null  [94, 0]"},
      {"no-config.mdb", "--> Error in Form_Load(): "},
      {"missing.mdb", "--> Error in Form_Load(): "},
  };
  for (const Case& c : cases) {
    LauncherHarness h;
    h.create_database_engine = [] { return std::make_unique<JetDatabaseEngine>(); };
    h.Write("Db/Db.mdb", c.fixture == "missing.mdb" ? "" : platform::ReadHostFile(Fixture(c.fixture)));
    // Written and then removed, so the run finds the Db folder without its database.
    if (c.fixture == "missing.mdb") std::filesystem::remove(h.ProgramFile("Db/Db.mdb"));
    h.Write("Db/Paths.ini", "[Games]\r\n1=C:\\\r\n");
    LauncherHarness::Result r = h.Run("db=Db id=1");
    // LocateDatabaseFiles stops this run before the database is opened, so the message is its own
    // and the starts text of the row is not used.
    if (c.fixture == "missing.mdb") {
      EXPECT_EQ(r.log[r.log.size() - 2], "--> Database: [C:\\Tools\\Launcher\\Db\\Db.mdb] not found");
      continue;
    }
    ASSERT_GE(r.log.size(), 2u);
    EXPECT_TRUE(r.log[r.log.size() - 2].starts_with(c.starts)) << c.fixture << ": " << r.log[r.log.size() - 2];
    EXPECT_EQ(r.log.back(), "Bye!");
    EXPECT_EQ(r.exit_code, 1);
  }
}

// Each name is found by a known one of the four queries, and misses equals the number of queries
// tried before it. "Gamma" has no extension and needs the third, and "Delta" also lies in a folder
// and needs the fourth. Names with brackets show that the exact query takes them as given while
// the LIKE queries escape them.
TEST_F(DatabaseTest, FileNameLookupTriesFourQueries) {
  const std::string q1 = "SELECT GA_Id FROM Games WHERE Filename = \"";
  // Also begins the fourth query, which differs from the second only in the ".*" at its end.
  const std::string q2 = "SELECT GA_Id FROM Games WHERE Filename LIKE \"*\\";
  const std::string q3 = "SELECT GA_Id FROM Games WHERE Filename LIKE \"";
  struct Case {
    std::string fn;
    std::string id;
    int misses;  // queries that logged no rows before the one that found it
    std::string used;
  } cases[] = {
      {"Alpha.adf", "1", 0, q1 + "Alpha.adf\""},
      {"Beta.adf", "2", 1, q2 + "Beta.adf\""},
      {"GAMMA.ADF", "3", 0, q1 + "GAMMA.ADF\""},
      {"Gamma", "3", 2, q3 + "Gamma.*\""},
      {"Delta", "4", 3, q2 + "Delta.*\""},
      {"Game[1]#2.adf", "5", 0, q1 + "Game[1]#2.adf\""},
      {"Game[1]#2", "5", 2, q3 + "Game[[]1][#]2.*\""},
      {"Turrican (1990)(Factor 5)[!].adf", "6", 0, q1 + "Turrican (1990)(Factor 5)[!].adf\""},
      {"Turrican II (1991)(Factor 5)[cr].adf", "7", 1, q2 + "Turrican II (1991)(Factor 5)[[]cr].adf\""},
      {"Dup.adf", "12", 0, q1 + "Dup.adf\""},
      {"\xc3\x9cN\xc3\x8f" "C\xc3\x96" "D\xc3\x89.ADF", "16", 0, q1 + "\xc3\x9cN\xc3\x8f" "C\xc3\x96" "D\xc3\x89.ADF\""},
      {"Deep.d64", "17", 1, q2 + "Deep.d64\""},
      {"B\\C\\Deep", "17", 3, q2 + "B\\C\\Deep.*\""},
  };
  for (const Case& c : cases) {
    std::string id;
    // Copies the ID out of the launcher's state, which the result of the run does not carry.
    h_.inspect = [&](const LauncherState& s) { id = s.Params.Id; };
    LauncherHarness::Result r = Open("games.mdb", [&](Launcher& l) {
      l.mutable_state().Params.Fn = c.fn;
      l.FindGameIdByFilename();
    });
    std::vector<std::string> tail = Tail(r);
    // Two lines from opening, one for each miss, then the ID, the query used and "Bye!". For
    // "Delta" that makes 8.
    ASSERT_EQ(tail.size(), 2u + c.misses + 3u) << c.fn;
    for (int i = 0; i < c.misses; ++i) {
      EXPECT_TRUE(tail[2 + i].starts_with("--> SQL [SELECT GA_Id FROM Games WHERE Filename ")) << tail[2 + i];
      EXPECT_TRUE(tail[2 + i].ends_with("] returned no rows"));
    }
    EXPECT_EQ(id, c.id) << c.fn;
    EXPECT_EQ(tail[2 + c.misses], "--> Game ID determined [" + c.id + "] from Game Filename [" + c.fn + "]");
    EXPECT_EQ(tail[3 + c.misses], "--> SQL used to determine Game ID [" + c.used + "]") << c.fn;
    EXPECT_EQ(r.exit_code, 0);
  }
}

// All four queries miss: two opening lines, four misses, the failure and "Bye!" make 8.
TEST_F(DatabaseTest, FileNameNobodyHasEndsTheRun) {
  LauncherHarness::Result r = Open("games.mdb", [](Launcher& l) {
    l.mutable_state().Params.Fn = "No[such]*game?.adf";
    l.FindGameIdByFilename();
  });
  std::vector<std::string> tail = Tail(r);
  ASSERT_EQ(tail.size(), 8u);
  // The exact query shows the name unescaped; the fourth, at index 5, has each wildcard in
  // brackets.
  EXPECT_EQ(tail[2], "--> SQL [SELECT GA_Id FROM Games WHERE Filename = \"No[such]*game?.adf\"] returned no rows");
  EXPECT_EQ(tail[5],
            "--> SQL [SELECT GA_Id FROM Games WHERE Filename LIKE \"*\\No[[]such][*]game[?].adf.*\"] returned no rows");
  EXPECT_EQ(tail[6], "--> Game ID unable to be determined from Game Filename [No[such]*game?.adf] or sql SELECT error");
  EXPECT_EQ(r.exit_code, 1);
}

// The ID is given as "0010" to show that it is read as a number: the logged query asks for 10.
TEST_F(DatabaseTest, GameRecordIsLoaded) {
  GameRecord g;
  h_.inspect = [&](const LauncherState& s) { g = s.Game; };
  LauncherHarness::Result r = Open("games.mdb", [](Launcher& l) { l.LoadGameRecord("0010"); });
  std::vector<std::string> tail = Tail(r);
  ASSERT_EQ(tail.size(), 5u);
  EXPECT_EQ(tail[2],
            "--> SQL used to read game information [SELECT GA_Id, Comment, Control, Filename, FileToRun, "
            "FilenameIndex, FA, V_Comment, PlayersTo, PlayersFrom, V_PalNTSC, Zandrel, V_TrueDriveEmu FROM Games "
            "WHERE GA_Id = 10]");
  EXPECT_EQ(tail[3], "--> Game information loaded for game ID [10]");
  EXPECT_EQ(g.GA_Id, 10);
  EXPECT_EQ(g.FileName, "Memo.adf");
  // A long comment must arrive whole, so both its length and its last line are checked.
  EXPECT_EQ(g.Comment.size(), 6144u);
  EXPECT_TRUE(g.Comment.ends_with("Line 105"));
  EXPECT_EQ(g.V_Comment, "Zweite Zeile\r\nThird line");
  EXPECT_EQ(g.Zandrel, "Cart=x.crt\r\nNTSC=yes");
  EXPECT_EQ(g.FileToRun, "");
  // True only because Open also sets ValidGamePathFound.
  EXPECT_EQ(g.LaunchFlag, kTrue);
  EXPECT_EQ(g.PlayersFrom, 1);
  EXPECT_EQ(g.PlayersTo, 2);
  EXPECT_EQ(g.V_PalNTSC, 1);
  EXPECT_EQ(g.V_TrueDriveEmu, kFalse);
}

// Rows with a check inspect the loaded record, and rows without one expect the run to stop with
// the given line. An ID of 2147483647 still loads, while 2147483648 overflows before any query is
// sent.
TEST_F(DatabaseTest, RecordFieldsAndFlags) {
  struct Case {
    std::string fixture, id;
    std::function<void(const GameRecord&)> check;
    std::string failure;  // the line before Bye!, when the load fails
  } cases[] = {
      {"games.mdb", "8", [](const GameRecord& g) { EXPECT_EQ(g.LaunchFlag, kFalse); }, ""},
      {"games.mdb", "17", [](const GameRecord& g) { EXPECT_EQ(g.V_TrueDriveEmu, kTrue); EXPECT_EQ(g.FileName, "A\\B\\C\\Deep.d64"); }, ""},
      {"games.mdb", "2147483647", [](const GameRecord& g) { EXPECT_EQ(g.FileName, "MaxId.adf"); }, ""},
      {"games-double.mdb", "1", [](const GameRecord& g) {
         EXPECT_EQ(g.PlayersFrom, 2);  // 2.5 to the even neighbour
         EXPECT_EQ(g.PlayersTo, 4);
         EXPECT_EQ(g.V_PalNTSC, 0);
       }, ""},
      {"games.mdb", "9", nullptr, "Error in Form_Load(): Invalid use of Null  [94, 0]"},
      {"games-double.mdb", "2", nullptr, "Error in Form_Load(): Overflow  [6, 0]"},
      {"games-missing-column.mdb", "1", nullptr, "Error in Form_Load(): "},
      {"games.mdb", "99", nullptr,
       "Game ID [99] not found or sql SELECT error [SELECT GA_Id, Comment, Control, Filename, FileToRun, "
       "FilenameIndex, FA, V_Comment, PlayersTo, PlayersFrom, V_PalNTSC, Zandrel, V_TrueDriveEmu FROM Games WHERE "
       "GA_Id = 99]"},
      {"games.mdb", "2147483648", nullptr, "Error in Form_Load(): Overflow  [6, 0]"},
  };
  for (const Case& c : cases) {
    LauncherHarness h;
    h.create_database_engine = [] { return std::make_unique<JetDatabaseEngine>(); };
    h.Write("Db/Db.mdb", platform::ReadHostFile(Fixture(c.fixture)));
    h.Write("Db/Paths.ini", "[Games]\r\n1=C:\\\r\n");
    GameRecord g;
    h.inspect = [&](const LauncherState& s) { g = s.Game; };
    LauncherHarness::Result r = h.Run("db=Db id=" + c.id);
    // What the run does after loading the record is left unchecked here, including its exit code.
    if (c.check) {
      c.check(g);
      continue;
    }
    ASSERT_GE(r.log.size(), 2u);
    EXPECT_TRUE(r.log[r.log.size() - 2].starts_with("--> " + c.failure)) << c.id << ": " << r.log[r.log.size() - 2];
    EXPECT_EQ(r.exit_code, 1);
  }
}

// Feeds the run files that are no database, are cut short, are damaged or are empty. It asks for
// an orderly end with exit code 1 and leaves open which error is logged.
TEST_F(DatabaseTest, UnusableFilesEndInTheTrapLine) {
  std::string good = platform::ReadHostFile(Fixture("games.mdb"));
  std::string garbage = good;
  // Overwrites every seventh byte after the first 4096, so the start of the file stays intact and
  // the damage lies further in. The values depend only on the position, which makes each run the
  // same.
  for (size_t i = 4096; i < garbage.size(); i += 7) garbage[i] = static_cast<char>(i * 31);
  // The first cut, at 12388 bytes, does not fall on a multiple of 4096; the second, at 40960,
  // does.
  for (const std::string& content : {std::string("not a database at all"), good.substr(0, 4096 * 3 + 100),
                                     good.substr(0, 4096 * 10), garbage, std::string()}) {
    LauncherHarness h;
    h.create_database_engine = [] { return std::make_unique<JetDatabaseEngine>(); };
    h.Write("Db/Db.mdb", content);
    h.Write("Db/Paths.ini", "[Games]\r\n1=C:\\\r\n");
    // Looks the game up by name, so a file that still opens also has to get through the filename
    // queries.
    LauncherHarness::Result r = h.Run("db=Db fn=Alpha.adf");
    ASSERT_GE(r.log.size(), 2u);
    EXPECT_EQ(r.log.back(), "Bye!");
    EXPECT_EQ(r.exit_code, 1);
  }
}

// FormLoad converts the emulator index only after the game record is loaded, so the overflow line
// follows the line about game 1.
TEST(FormLoad, EmulatorIndexBeyondThirtyTwoBitsIsTrapped) {
  SKIP_WITHOUT_TEST_DRIVES();
  LauncherHarness h;
  h.create_database_engine = [] { return std::make_unique<JetDatabaseEngine>(); };
  h.Write("Db/Db.mdb", platform::ReadHostFile(Fixture("games.mdb")));
  h.Write("Db/Paths.ini", "[Games]\r\n1=C:\\Games\r\n");
  h.Write("Games/Alpha.adf", "x");
  h.drives().Write("C:\\Games\\Alpha.adf", "x");
  LauncherHarness::Result r = h.Run("db=Db id=1 emu=99999999999");
  ASSERT_GE(r.log.size(), 3u);
  EXPECT_EQ(r.log[r.log.size() - 3], "--> Game information loaded for game ID [1]");
  EXPECT_EQ(r.log[r.log.size() - 2], "--> Error in Form_Load(): Overflow  [6, 0]");
  EXPECT_EQ(r.log.back(), "Bye!");
  // The error comes up while the argument for LaunchGame is converted, so nothing has been asked
  // of the harness engine.
  EXPECT_TRUE(h.engine.calls.empty());
  EXPECT_EQ(r.exit_code, 1);
}

}  // namespace
}  // namespace launcher
