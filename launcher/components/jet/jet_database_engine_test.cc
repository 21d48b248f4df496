// Tests of the Jet database engine on the fixture databases (described in
// tests/fixtures/FIXTURES.md) and on damaged copies of them.
#include "launcher/components/jet/jet_database_engine.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <glib.h>
#endif

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "launcher/components/jet/jet_file.h"
#include "launcher/runtime_error.h"

#include "platform/test_folder.h"
#include "platform/test_system.h"

namespace launcher {
namespace {

std::string Fixture(const std::string& name) { return std::string(FIXTURES_DIR) + "/" + name; }

using TempDir = platform::TestFolder;

// The error number `f` raises, 0 when it raises none.
int32_t ErrorOf(const std::function<void()>& f) {
  // Only RuntimeError is turned into a number. Another kind of exception passes through and fails
  // the test that called this.
  try {
    f();
  } catch (const RuntimeError& e) {
    return e.number();
  }
  return 0;
}

// GoogleTest builds a new fixture object for each test, so no engine state carries over from one
// test to the next.
class JetDatabaseEngineTest : public ::testing::Test {
 protected:
  std::unique_ptr<Database> Open(const std::string& name) { return engine_.OpenDatabase(Fixture(name)); }

  // The values of `fields` in the first row of `source`, nullopt when there
  // is none.
  static std::optional<std::vector<Variant>> FirstRow(Database& db, const std::string& source,
                                                      const std::vector<std::string>& fields) {
    // The recordset lives only for this call while the database stays open. Returning nullopt
    // keeps "no row" apart from a row whose values are Null.
    std::unique_ptr<Recordset> rs = db.OpenRecordset(source, kOpenSnapshot);
    if (rs->Eof()) return std::nullopt;
    rs->MoveFirst();
    std::vector<Variant> values;
    for (const std::string& f : fields) values.push_back(rs->Field(f));
    return values;
  }

  // A missing row comes back as a default Variant, so tests state that nothing was found by
  // comparing with `Variant()`.
  static Variant First(Database& db, const std::string& source, const std::string& field) {
    std::optional<std::vector<Variant>> row = FirstRow(db, source, {field});
    return row ? (*row)[0] : Variant();
  }

  JetDatabaseEngine engine_;
};

// Reads the same row by table name, by SQL and by a table name in other case. The field names
// differ in case as well, so name matching is covered along with the values.
TEST_F(JetDatabaseEngineTest, ReadsConfigVariants) {
  const Variant null = Variant::Null();
  const struct {
    const char* file;
    std::optional<std::vector<Variant>> row;  // MajorVersion, MinorVersion, OfficialUpdate
  } cases[] = {
      {"config-v3.mdb", std::vector<Variant>{3, 0, 0}},
      {"config-v24.mdb", std::vector<Variant>{2, 4, 0}},
      {"config-multi.mdb", std::vector<Variant>{3, 0, 1}},  // the first of two stored rows
      {"config-null-major.mdb", std::vector<Variant>{null, 5, 0}},
      {"config-empty.mdb", std::nullopt},
  };
  for (const auto& c : cases) {
    // One open database serves all three sources, so the second and third also show that reading a
    // table again gives the same row.
    std::unique_ptr<Database> db = Open(c.file);
    for (const char* source : {"Config", "SELECT MajorVersion, MinorVersion, OfficialUpdate FROM Config", "config"}) {
      EXPECT_EQ(FirstRow(*db, source, {"MajorVersion", "minorversion", "OFFICIALUPDATE"}), c.row)
          << c.file << ": " << source;
    }
  }
}

// A missing column shows up at different moments: with a table name the recordset opens and Field
// raises 3265, while SQL that names the column already fails on opening with 3061.
TEST_F(JetDatabaseEngineTest, MissingTablesAndColumns) {
  std::unique_ptr<Database> db = Open("config-no-officialupdate.mdb");
  std::unique_ptr<Recordset> rs = db->OpenRecordset("Config", kOpenSnapshot);
  EXPECT_EQ(rs->Field("MajorVersion"), Variant(2));
  EXPECT_EQ(ErrorOf([&] { rs->Field("OfficialUpdate"); }), kErrItemNotFound);
  EXPECT_EQ(ErrorOf([&] { db->OpenRecordset("SELECT OfficialUpdate FROM Config", kOpenSnapshot); }), 3061);

  std::unique_ptr<Database> no_config = Open("no-config.mdb");
  // Written out instead of using ErrorOf because the message has to name the missing table, not
  // just carry the right number.
  try {
    no_config->OpenRecordset("Config", kOpenSnapshot);
    FAIL();
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), kErrCannotFindTable);
    EXPECT_NE(e.description().find("'Config'"), std::string::npos) << e.what();
  }
  EXPECT_EQ(ErrorOf([&] { no_config->OpenRecordset("SELECT MajorVersion FROM Config", kOpenSnapshot); }),
            kErrCannotFindTable);
  // A failed OpenRecordset must leave the database usable for its other tables.
  EXPECT_EQ(First(*no_config, "Games", "Filename"), Variant("Alpha.adf"));

  std::unique_ptr<Database> missing = Open("games-missing-column.mdb");
  std::unique_ptr<Recordset> games = missing->OpenRecordset("Games", kOpenSnapshot);
  EXPECT_EQ(games->Field("Zandrel"), Variant("Key=Value 1"));
  EXPECT_EQ(ErrorOf([&] { games->Field("V_TrueDriveEmu"); }), kErrItemNotFound);
  // The unknown column stands once in the SELECT list and once in the condition. Both places count
  // as one missing parameter.
  for (const char* sql : {"SELECT V_TrueDriveEmu FROM Games", "SELECT GA_Id FROM Games WHERE V_TrueDriveEmu = 0"}) {
    try {
      missing->OpenRecordset(sql, kOpenSnapshot);
      ADD_FAILURE() << sql;
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number(), 3061) << sql;
      EXPECT_EQ(e.description(), "Too few parameters. Expected 1.") << sql;
    }
  }
  try {
    // "Nope" appears three times, once in other case, and counts once. With "Nada" that makes 2,
    // and GA_Id is known.
    missing->OpenRecordset("SELECT Nope, GA_Id, nope, Nada FROM Games WHERE Nope = 1", kOpenSnapshot);
    FAIL();
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.description(), "Too few parameters. Expected 2.");
  }
}

TEST_F(JetDatabaseEngineTest, FindsGamesTheWayJetCompares) {
  std::unique_ptr<Database> db = Open("games.mdb");
  const struct {
    const char* where;
    std::optional<int64_t> ga_id;  // of the first row found
  } cases[] = {
      {"Filename = \"Alpha.adf\"", 1},
      {"Filename = \"aLPHA.ADF\"", 1},
      {"Filename = \"Beta.adf\"", std::nullopt},
      {"Filename = \"Alpha\"", std::nullopt},
      {"Filename LIKE \"*\\Beta.adf\"", 2},
      {"Filename LIKE \"*\\beta.ADF\"", 2},
      {"Filename LIKE \"Disks\\*\"", 2},
      {"Filename LIKE \"Gamma.*\"", 3},
      {"Filename LIKE \"*.d64\"", 17},
      {"Filename LIKE \"*\\Deep.*\"", 17},
      {"Filename LIKE \"Game[[]1][#]2.adf\"", 5},
      {"Filename LIKE \"Game[1]#2.adf\"", std::nullopt},
      {"Filename LIKE \"Turrican (1990)(Factor 5)[[]!].adf\"", 6},
      {"Filename LIKE \"*\\Turrican II (1991)(Factor 5)[[]cr].*\"", 7},
      {"Filename = \"Dup.adf\"", 12},
      {"Filename LIKE \"???.adf\"", 12},
      {"Filename = \"Space Game.adf\"", 14},
      {"Filename = \"ÜNÏCÖDÉ.ADF\"", 16},
      {"Filename LIKE \"ünïcödé.*\"", 16},
      {"Filename LIKE \"*\"", 1},
      {"FileToRun = \"Zipped.adf\"", 15},
      {"FileToRun = \"\"", 1},
      {"Name = \"NULL PLAYERS\"", 9},
      {"Comment LIKE \"Line 001:*Line 105\"", 10},
      {"GA_Id = 2147483647", 2147483647},
      {"GA_Id = 0", std::nullopt},
      {"GA_Id LIKE \"1#\"", 10},
      {"GA_Id LIKE 13", 13},
      {"FA = 0", 8},
      {"FA = -1", 1},
      {"V_TrueDriveEmu = -1", 3},
      {"V_TrueDriveEmu = 1", std::nullopt},
      {"PlayersFrom = 1", 1},
      {"V_PalNTSC = 1", 1},
  };
  for (const auto& c : cases) {
    const std::string sql = std::string("SELECT GA_Id FROM Games WHERE ") + c.where;
    // Called on the spot so that a query without a row yields nullopt, which some cases expect,
    // instead of reading a value that isn't there.
    const std::optional<int64_t> found = [&]() -> std::optional<int64_t> {
      std::optional<std::vector<Variant>> row = FirstRow(*db, sql, {"GA_Id"});
      if (!row) return std::nullopt;
      return (*row)[0].AsInteger();
    }();
    EXPECT_EQ(found, c.ga_id) << sql;
  }
  // Keywords, table and columns in lower case still work, and the value comes back in the case it
  // was stored in.
  EXPECT_EQ(First(*db, "select ga_id, filename from games where filename like \"a\\b\\c\\*\"", "FileName"),
            Variant("A\\B\\C\\Deep.d64"));
}

// Equality with an ASCII text is decided by length where it can be: a text
// of other letters may still equal it ignoring case ("ı" is "I"), and takes
// more bytes for it. Row 13's "Dup.adf" (stored before row 12's: rows fill a
// page from its end) becomes "ı.ad" in place: FF FE, a zero byte to two-byte
// characters, U+0131, a zero byte back to one-byte ones, ".ad".
TEST_F(JetDatabaseEngineTest, EqualityWithAsciiTextAgainstOtherLetters) {
  TempDir dir;
  std::string games = platform::ReadHostFile(Fixture("games.mdb"));
  // The literal is split after FE because "D" is a hex digit and would otherwise be taken into the
  // escape. The length 9 is the two marker bytes and the seven letters.
  const std::string dup("\xFF\xFE" "Dup.adf", 9);
  // Must hold before the replacement below, since `replace` at npos would throw. The same search
  // finds the first stored copy, row 13's.
  ASSERT_NE(games.find(dup), std::string::npos);
  // Also 9 bytes, so no row offset in the page has to change. The length is passed because the
  // text holds zero bytes, which would end a plain C string early.
  games.replace(games.find(dup), dup.size(), std::string("\xFF\xFE\x00\x31\x01\x00.ad", 9));
  std::unique_ptr<Database> db = engine_.OpenDatabase(dir.Write("dotless.mdb", games));
  // The changed text "ı.ad" takes 5 bytes. "I.AD" has 4 and needs the full comparison, "IX.AD" has
  // 5 and is settled byte by byte, and "DUP.AD" against the 7 ASCII bytes of "Dup.adf" is settled
  // by length.
  const struct {
    const char* literal;
    std::optional<int64_t> ga_id;
  } cases[] = {
      {"I.AD", 13},  // a longer text, not ASCII: compared in full
      {"i.ad", 13},
      {"\u0131.AD", 13},  // the literal itself not ASCII
      {"I.A", std::nullopt},
      {"IX.AD", std::nullopt},  // as many bytes as the text, which is not ASCII
      {"I.ADF", std::nullopt},
      {"Dup.adf", 12},  // the row left with it
      {"DUP.ADF", 12},
      {"DUP.AD", std::nullopt},
      {"dup.adff", std::nullopt},
      {"\u00DCN\u00CFC\u00D6D\u00C9.ADF", 16},
      {"UNICODE.ADF", std::nullopt},  // the same but for the accents
      {"", 1},  // FileToRun of row 1 is empty
  };
  for (const auto& c : cases) {
    // The empty literal is tried on FileToRun instead, where row 1 holds an empty text that must
    // be found.
    const std::string column = c.literal[0] ? "Filename" : "FileToRun";
    const std::string sql = "SELECT GA_Id FROM Games WHERE " + column + " = \"" + c.literal + "\"";
    std::optional<std::vector<Variant>> row = FirstRow(*db, sql, {"GA_Id"});
    EXPECT_EQ(row ? std::optional<int64_t>((*row)[0].AsInteger()) : std::nullopt, c.ga_id) << sql;
  }
  EXPECT_EQ(First(*db, "SELECT Filename FROM Games WHERE GA_Id = 13", "Filename"), Variant("\u0131.ad"));
}

// Recordsets stop reading at their first row and later ones go on from there,
// while other tables move libmdb's page buffer in between.
TEST_F(JetDatabaseEngineTest, InterleavedQueriesShareOneFile) {
  std::unique_ptr<Database> db = Open("games.mdb");
  // This recordset fixes its row on opening and is then held while other queries run over the same
  // and another table.
  std::unique_ptr<Recordset> dup =
      db->OpenRecordset("SELECT GA_Id FROM Games WHERE Filename = \"Dup.adf\"", kOpenSnapshot);
  EXPECT_EQ(First(*db, "Config", "MinorVersion"), Variant(5));
  EXPECT_EQ(First(*db, "SELECT GA_Id FROM Games WHERE Filename LIKE \"*.d64\"", "GA_Id"), Variant(17));
  EXPECT_EQ(First(*db, "SELECT Name FROM Games WHERE GA_Id = 13", "Name"), Variant("Dup two"));
  EXPECT_EQ(First(*db, "Config", "OfficialUpdate"), Variant(3));
  EXPECT_EQ(First(*db, "SELECT Zandrel FROM Games WHERE Filename = \"Zipped.zip\"", "Zandrel"),
            Variant("Key=Value 15"));
  // The value is read here, after all the other queries, and must still come from the row found on
  // opening.
  EXPECT_EQ(dup->Field("GA_Id"), Variant(12));
  EXPECT_EQ(First(*db, "SELECT Comment FROM Games WHERE Filename = \"MaxId.adf\"", "Comment"), Variant("Comment 11"));
}

TEST_F(JetDatabaseEngineTest, ConvertsEveryColumnType) {
  std::unique_ptr<Database> db = Open("games.mdb");
  // The expected vectors below follow this order, so a change here has to be made there too.
  const std::vector<std::string> fields = {"GA_Id",     "Name",        "Filename",  "FileToRun", "FilenameIndex",
                                           "FA",        "Comment",     "V_Comment", "PlayersFrom", "PlayersTo",
                                           "V_PalNTSC", "Control",     "Zandrel",   "V_TrueDriveEmu"};
  const Variant yes = Variant::Boolean(true), no = Variant::Boolean(false), null = Variant::Null();
  EXPECT_EQ(FirstRow(*db, "Games", fields),
            (std::vector<Variant>{1, "Alpha", "Alpha.adf", "", 0, yes, "Comment 1", "", 1, 2, 1, 0, "Key=Value 1",
                                  no}));
  EXPECT_EQ(FirstRow(*db, "SELECT * FROM Games WHERE GA_Id = 8", {"FA", "V_TrueDriveEmu"}),
            (std::vector<Variant>{no, no}));
  EXPECT_EQ(FirstRow(*db, "SELECT * FROM Games WHERE GA_Id = 3", {"FA", "V_TrueDriveEmu"}),
            (std::vector<Variant>{yes, yes}));
  // The only real Null; empty texts are not Null.
  EXPECT_EQ(FirstRow(*db, "SELECT PlayersFrom, PlayersTo, FileToRun FROM Games WHERE GA_Id = 9",
                     {"PlayersFrom", "PlayersTo", "FileToRun"}),
            (std::vector<Variant>{null, 2, ""}));
  // The id is the largest signed 32-bit number, which shows that neither the literal nor the
  // stored value is cut or changes sign.
  EXPECT_EQ(FirstRow(*db, "SELECT GA_Id, Name, Comment FROM Games WHERE GA_Id = 2147483647",
                     {"GA_Id", "Name", "Comment"}),
            (std::vector<Variant>{int64_t{2147483647}, "Max id", "Comment 11"}));
  EXPECT_EQ(First(*db, "SELECT Filename FROM Games WHERE GA_Id = 16", "Filename"), Variant("Ünïcödé.adf"));
  // Line breaks inside memos must come back as CR LF, and letters and signs around them unchanged.
  EXPECT_EQ(FirstRow(*db, "SELECT V_Comment, Zandrel FROM Games WHERE GA_Id = 10", {"V_Comment", "Zandrel"}),
            (std::vector<Variant>{"Zweite Zeile\r\nThird line", "Cart=x.crt\r\nNTSC=yes"}));
}

TEST_F(JetDatabaseEngineTest, ReadsLongMemoWhole) {
  std::unique_ptr<Database> db = Open("games.mdb");
  const Variant comment = First(*db, "SELECT Comment FROM Games WHERE Name = \"Long comment\"", "Comment");
  ASSERT_TRUE(comment.IsText());
  const std::string& text = comment.AsText();
  // Bytes, not characters: the text is UTF-8, and its first line already holds letters that take
  // two or three bytes.
  EXPECT_EQ(text.size(), 6144u);
  size_t crlf = 0;
  for (size_t i = text.find("\r\n"); i != std::string::npos; i = text.find("\r\n", i + 2)) ++crlf;
  EXPECT_EQ(crlf, 104u);
  const std::string first_line = "Line 001: Grüße über die Straße zum Café, 日本語.\r\n";
  EXPECT_EQ(text.substr(0, first_line.size()), first_line);
  EXPECT_TRUE(text.ends_with("\r\nLine 105"));
#ifndef _WIN32  // GLib, which comes with libmdb, is not built for Windows
  // The checksum covers the middle of the text, which the checks on length, start and end would
  // miss. GLib returns an allocated string that the caller frees.
  gchar* sha =
      g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(text.data()), text.size());
  // An EXPECT rather than an ASSERT, so the string is still freed when the comparison fails.
  EXPECT_STREQ(sha, "9302879eba45d0ac69a10628c10c78227b9bd306756f7cbe8ec7cdc75c91d7ff");
  g_free(sha);
#endif
}

TEST_F(JetDatabaseEngineTest, ReadsJet3Files) {
  std::unique_ptr<Database> db = Open("games-jet3.mdb");
  EXPECT_EQ(FirstRow(*db, "Config", {"MajorVersion", "MinorVersion", "OfficialUpdate"}),
            (std::vector<Variant>{2, 5, 3}));
  const Variant yes = Variant::Boolean(true), no = Variant::Boolean(false), null = Variant::Null();
  // Text in the file's code page, euro sign and ligature included.
  EXPECT_EQ(FirstRow(*db, "SELECT * FROM Games WHERE GA_Id = 3", {"Name", "Filename", "Comment", "FA", "V_TrueDriveEmu"}),
            (std::vector<Variant>{"Café Œuvre €", "Café.adf", "Crème brûlée", no, yes}));
  // Matching ignores case here too, now on text converted from the code page, including the
  // accented letter in the next query.
  EXPECT_EQ(First(*db, "SELECT GA_Id FROM Games WHERE Filename LIKE \"*\\beta.*\"", "GA_Id"), Variant(2));
  EXPECT_EQ(First(*db, "SELECT GA_Id FROM Games WHERE Filename = \"CAFÉ.ADF\"", "GA_Id"), Variant(3));
  // Memos in one long-value row and in a chain over two pages.
  const std::optional<std::vector<Variant>> manual =
      FirstRow(*db, "SELECT Comment, Zandrel FROM Games WHERE GA_Id = 4", {"Comment", "Zandrel"});
  // An ASSERT because the lines below read both values. Without it a missing row would be
  // undefined behaviour rather than a failed test.
  ASSERT_TRUE(manual && (*manual)[0].IsText() && (*manual)[1].IsText());
  EXPECT_EQ((*manual)[0].AsText().size(), 720u);
  EXPECT_TRUE((*manual)[0].AsText().starts_with("Line 01 of the manual.\r\nLine 02"));
  ASSERT_EQ((*manual)[1].AsText().size(), 3000u);
  // Ten letters from well inside the memo. They fit a text repeating A to Z: 1195 is 45 times 26
  // plus 25, the place of Z, after which A follows.
  EXPECT_EQ((*manual)[1].AsText().substr(1195, 10), "ZABCDEFGHI");
  // A row past 256 bytes, whose offsets go through the jump table.
  EXPECT_EQ(FirstRow(*db, "SELECT * FROM Games WHERE GA_Id = 5", {"Name", "FileToRun", "PlayersFrom", "Zandrel"}),
            (std::vector<Variant>{std::string(200, 'N'), null, null, "Key=Value 5"}));
  // This text has 159 characters (5, 150 and 4). With the 200 of Name in the same row, that alone
  // takes the row past 256 bytes.
  EXPECT_EQ(First(*db, "SELECT Filename FROM Games WHERE GA_Id = 5", "Filename"),
            Variant("Wide\\" + std::string(150, 'w') + ".adf"));
  // Every column type, from a definition over three pages.
  const std::vector<std::string> fields = {"Flag",  "Small", "Whole", "Count", "Price", "Ratio",
                                           "Exact", "When",  "Label", "Notes", "Blob",  "Guid"};
  EXPECT_EQ(FirstRow(*db, "Types", fields),
            (std::vector<Variant>{yes, 200, -12345, -2000000000, 12.3456, 1.5f, -0.125, DateValue{36925.17020833334}, "Label",
                                  "Notizen über", std::string("\x01\x00\xFF\x7F", 4),
                                  "{guid {01234567-89AB-CDEF-0123-456789ABCDEF}}"}));
  // A negative literal goes through the condition, and the column read is one of the many spare
  // ones that stretch the definition over several pages.
  EXPECT_EQ(First(*db, "SELECT * FROM Types WHERE Count = -2000000000", "Spare column number 100"), Variant(111));
}

// A Jet 3 file is read in the code page its header names; one whose text
// is in a double-byte code page is refused, naming it.
TEST_F(JetDatabaseEngineTest, ReadsJet3FilesInTheirCodePage) {
  std::unique_ptr<Database> db = Open("games-jet3-cp1250.mdb");
  // The expected texts are UTF-8. The same stored bytes read in code page 1252 would give other
  // letters, so this fails if the header's code page is ignored.
  EXPECT_EQ(FirstRow(*db, "SELECT * FROM Games WHERE GA_Id = 3", {"Name", "Filename", "Comment"}),
            (std::vector<Variant>{"Zażółć gęślą jaźń", "Żółw €.adf", "Łódź Ąę"}));
  EXPECT_EQ(First(*db, "SELECT GA_Id FROM Games WHERE Filename = \"Żółw €.adf\"", "GA_Id"), Variant(3));

  std::string chinese = platform::ReadHostFile(Fixture("games-jet3.mdb"));
  // Combining the stored bytes with both numbers by XOR turns 1252 into 936 whatever mask the
  // header is stored under. For the low byte that is A8 ^ E4 = 4C, for the high byte 03 ^ 04 = 07.
  chinese[0x3C] = static_cast<char>(chinese[0x3C] ^ (936 & 0xFF) ^ (1252 & 0xFF));
  chinese[0x3D] = static_cast<char>(chinese[0x3D] ^ (936 >> 8) ^ (1252 >> 8));
  TempDir t;
  t.Write("chinese.mdb", chinese);
  try {
    engine_.OpenDatabase(t / "chinese.mdb");
    ADD_FAILURE() << "opened";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), kErrUnrecognizedFormat);
    // The message has to name the code page, so that a user can tell this refusal from a damaged
    // file.
    EXPECT_NE(e.description().find("code page 936"), std::string::npos) << e.description();
  }
}

TEST_F(JetDatabaseEngineTest, ReadsMovedRowsAndSkipsDeletedOnes) {
  // A copy of games.mdb in which Beta's data moved to a new row of its page,
  // its old place holding a pointer there, and Gamma was deleted.
  const std::string games = platform::ReadHostFile(Fixture("games.mdb"));
  uint32_t games_page = 0;
  // Opened directly because the page number of the Games definition is needed below, and the
  // Database interface doesn't give it.
  const std::shared_ptr<JetFile> original = JetFile::Open(Fixture("games.mdb"), Fixture("games.mdb"));
  for (const JetCatalogEntry& e : original->tables()) {
    if (e.name == "Games") games_page = e.page;
  }
  ASSERT_NE(games_page, 0u);
  std::string moved = games;
  // Numbers in the file are little-endian. The casts through unsigned char keep bytes of 0x80 and
  // above from becoming negative.
  auto u16 = [&](size_t at) { return static_cast<size_t>(static_cast<unsigned char>(moved[at]) |
                                                         (static_cast<unsigned char>(moved[at + 1]) << 8)); };
  auto put16 = [&](size_t at, size_t v) {
    moved[at] = static_cast<char>(v & 0xFF);
    moved[at + 1] = static_cast<char>(v >> 8);
  };
  size_t page = 0;
  // Finds the first data page of Games: type byte 1 and the definition's page number at offset 4,
  // read as two halves of which the upper must be 0. Page 0 is the header and is skipped.
  for (size_t p = 1; p < games.size() / 4096 && !page; ++p) {
    const size_t at = p * 4096;
    if (moved[at] == 1 && u16(at + 4) == games_page && u16(at + 6) == 0) page = p;
  }
  ASSERT_NE(page, 0u);
  const size_t base = page * 4096;
  // The row count stands at offset 12, followed from 14 on by a two-byte entry for each row.
  // Alpha, Beta and Gamma are rows 0, 1 and 2, so at least three are needed.
  const size_t rows = u16(base + 12);
  ASSERT_GE(rows, 3u);
  // The mask strips the flag bits from the entry. Rows are stored from the page's end downwards,
  // so Beta, row 1, ends where row 0 starts.
  const size_t beta_start = u16(base + 14 + 2) & 0x1FFF;
  const size_t beta_end = u16(base + 14) & 0x1FFF;
  const size_t lowest = u16(base + 14 + 2 * (rows - 1)) & 0x1FFF;
  // The copy goes right below the lowest row. If that starts at 0x800 and Beta takes 0x50 bytes,
  // the copy starts at 0x7B0.
  const size_t copy_start = lowest - (beta_end - beta_start);
  // The copy must not run into the row entries, which grow by one for the new row.
  ASSERT_GT(copy_start, 14 + 2 * (rows + 1));
  // Replaces as many bytes as it inserts, so the file keeps its size and the other pages keep
  // their place.
  moved.replace(base + copy_start, beta_end - beta_start, games.substr(base + beta_start, beta_end - beta_start));
  put16(base + 12, rows + 1);
  put16(base + 14 + 2 * rows, copy_start | 0x8000);  // reached only through the pointer
  // Flag 0x4000 marks Beta's old entry as a pointer, with its offset unchanged.
  put16(base + 14 + 2, beta_start | 0x4000);
  // The row number takes the low byte and the page the bytes above. Page 0x20 and row 5 would give
  // 0x2005, stored as 05 20 00 00. The new row's number equals the old row count, as rows count
  // from 0.
  const uint32_t pointer = static_cast<uint32_t>(page << 8 | rows);
  for (int i = 0; i < 4; ++i) moved[base + beta_start + i] = static_cast<char>(pointer >> (8 * i));
  // Gamma gets the deleted flag and keeps its offset, which is still needed to tell where row 3
  // ends.
  put16(base + 14 + 4, (u16(base + 14 + 4) & 0x1FFF) | 0x8000);

  TempDir dir;
  std::unique_ptr<Database> db = engine_.OpenDatabase(dir.Write("moved.mdb", moved));
  // Beta in its own place and once only; Gamma gone, through the index too.
  EXPECT_EQ(FirstRow(*db, "SELECT Name FROM Games WHERE GA_Id = 2", {"Name"}), std::vector<Variant>{"Beta"});
  EXPECT_EQ(FirstRow(*db, "SELECT Name FROM Games WHERE GA_Id = 3", {"Name"}), std::nullopt);
  EXPECT_EQ(First(*db, "SELECT GA_Id FROM Games WHERE Filename LIKE \"*Beta.adf\"", "GA_Id"), Variant(2));
  EXPECT_EQ(First(*db, "SELECT GA_Id FROM Games WHERE Name LIKE \"Gamma\"", "GA_Id"), Variant());
  // The recordset interface has no way to step to a next row, so the table is walked directly to
  // show the order and number of rows.
  std::shared_ptr<JetFile> file = JetFile::Open(dir.path() + "/moved.mdb", dir.path() + "/moved.mdb");
  JetTable& table = *file->FindTable("Games");
  const size_t name = *table.FindColumn("Name");
  std::vector<std::string> names;
  // HasRow is asked before each read, so a table with fewer rows gives a shorter list and a failed
  // comparison rather than a bad access.
  for (size_t r = 0; table.HasRow(r) && r < 4; ++r) names.push_back(table.Value(r, name).AsText());
  EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "Beta", "Delta", "Bracket"}));
  size_t count = 0;
  while (table.HasRow(count)) ++count;
  // The moved row counts once although it now has two entries in the page, and the deleted one
  // isn't counted.
  EXPECT_EQ(count, 16u);
}

// Whole numbers in a condition are compared with double columns as doubles: 2 finds the stored
// 2.0, and 3000000000 works although it doesn't fit a signed 32-bit number.
TEST_F(JetDatabaseEngineTest, ReadsDoubles) {
  std::unique_ptr<Database> db = Open("games-double.mdb");
  const std::vector<std::string> fields = {"PlayersFrom", "PlayersTo", "V_PalNTSC"};
  EXPECT_EQ(FirstRow(*db, "SELECT PlayersFrom, PlayersTo, V_PalNTSC FROM Games WHERE GA_Id = 1", fields),
            (std::vector<Variant>{2.5, 3.5, 0.5}));
  EXPECT_EQ(FirstRow(*db, "SELECT PlayersFrom, PlayersTo, V_PalNTSC FROM Games WHERE Filename = \"beta.adf\"", fields),
            (std::vector<Variant>{3000000000.0, 2.0, 1.0}));
  EXPECT_EQ(First(*db, "SELECT GA_Id FROM Games WHERE PlayersTo = 2", "GA_Id"), Variant(2));
  EXPECT_EQ(First(*db, "SELECT GA_Id FROM Games WHERE PlayersFrom = 3000000000", "GA_Id"), Variant(2));
}

TEST_F(JetDatabaseEngineTest, RefusesQueriesItCannotAnswer) {
  std::unique_ptr<Database> db = Open("games.mdb");
  // The errors fall at different stages: finding the table, parsing the SQL, fitting the literal
  // to the column's type, and compiling the pattern. The empty source counts as a table name that
  // doesn't exist.
  const struct {
    const char* source;
    int32_t number;
  } cases[] = {
      {"Nope", kErrCannotFindTable},
      {"", kErrCannotFindTable},
      {"SELECT GA_Id FROM Nope", kErrCannotFindTable},
      {"Games WHERE GA_Id = 1", 3129},
      {"SELECT GA_Id FROM Games WHERE Filename = \"x\" AND GA_Id = 1", 3075},
      {"SELECT GA_Id FROM Games WHERE Filename = 5", 3464},
      {"SELECT GA_Id FROM Games WHERE GA_Id = \"1\"", 3464},
      {"SELECT GA_Id FROM Games WHERE FA LIKE \"-1\"", 3464},
      {"SELECT GA_Id FROM Games WHERE Filename LIKE \"[abc\"", 93},
  };
  for (const auto& c : cases) {
    // The error must come from OpenRecordset itself, before a caller holds a recordset.
    EXPECT_EQ(ErrorOf([&] { db->OpenRecordset(c.source, kOpenSnapshot); }), c.number) << c.source;
  }
  // The number 99 is none of the recordset types the engine accepts, and it is refused although
  // the table exists.
  EXPECT_EQ(ErrorOf([&] { db->OpenRecordset("Games", 99); }), 3001);
}

TEST_F(JetDatabaseEngineTest, RecordsetAndDatabaseLifetime) {
  std::unique_ptr<Database> db = Open("games.mdb");
  std::unique_ptr<Recordset> empty = db->OpenRecordset("SELECT GA_Id FROM Games WHERE GA_Id = 0", kOpenSnapshot);
  EXPECT_TRUE(empty->Eof());
  EXPECT_EQ(ErrorOf([&] { empty->MoveFirst(); }), 3021);
  EXPECT_EQ(ErrorOf([&] { empty->Field("GA_Id"); }), 3021);
  // "Name" is a column of the table but not of this query. Field looks at names before rows, so
  // the error is "item not found" even though the recordset is empty.
  EXPECT_EQ(ErrorOf([&] { empty->Field("Name"); }), kErrItemNotFound);

  std::unique_ptr<Recordset> rs = db->OpenRecordset("Games", kOpenSnapshot);
  rs->Close();
  // Even Eof raises after Close, so a closed recordset can't be mistaken for an empty one.
  EXPECT_EQ(ErrorOf([&] { rs->Eof(); }), 3420);

  std::unique_ptr<Recordset> open = db->OpenRecordset("Games", kOpenSnapshot);
  // Closing the database closes the file that `open` shares, so the recordset fails on its next
  // use without having been closed itself.
  db->Close();
  EXPECT_EQ(ErrorOf([&] { open->Field("GA_Id"); }), 3420);
  EXPECT_EQ(ErrorOf([&] { db->OpenRecordset("Games", kOpenSnapshot); }), 3420);
  // A second Close must do nothing, because the destructor closes again whatever the caller has
  // already done.
  db->Close();

  // A recordset may outlive its database object.
  std::unique_ptr<Database> other = Open("games.mdb");
  std::unique_ptr<Recordset> orphan = other->OpenRecordset("Games", kOpenSnapshot);
  // Destroying the database closes the file, but the recordset keeps the file object alive. The
  // call below therefore raises an orderly error instead of using freed memory.
  other.reset();
  EXPECT_EQ(ErrorOf([&] { orphan->MoveFirst(); }), 3420);
}

// The rows sought lie at the start, near the end or nowhere, so several queries run through the
// whole table. All of them use one open database and so share the values it has cached.
TEST_F(JetDatabaseEngineTest, RepeatedQueriesOverABigTable) {
  std::unique_ptr<Database> db = Open("big.mdb");
  const struct {
    const char* where;
    std::optional<int64_t> ga_id;
  } cases[] = {
      {"Filename = \"Haystack.adf\"", std::nullopt},
      {"Filename LIKE \"*\\Haystack.adf\"", 20002},
      {"Filename LIKE \"*\\Haystack.*\"", 20002},
      {"Filename LIKE \"Haystack.*\"", std::nullopt},
      {"Filename = \"needle.ADF\"", 20001},
      {"Filename LIKE \"Set A\\G20000 (1999)(Pixel Forge)[[]a].*\"", 20000},
      {"GA_Id = 9999", 9999},
      {"Name = \"Game 00007\"", 7},
      // Memos kept on long-value pages, which scans of other columns skip,
      // are still read when a query compares them.
      {"Comment LIKE \"Comment for game 12345: Lorem*\"", 12345},
      {"Comment = \"COMMENT 20002\"", 20002},
      {"Comment LIKE \"*exercitation\"", std::nullopt},
      {"Zandrel = \"Key=Value 19999\"", 19999},
  };
  for (const auto& c : cases) {
    const std::string sql = std::string("SELECT GA_Id, Filename FROM Games WHERE ") + c.where;
    std::optional<std::vector<Variant>> row = FirstRow(*db, sql, {"GA_Id"});
    EXPECT_EQ(row ? std::optional<int64_t>((*row)[0].AsInteger()) : std::nullopt, c.ga_id) << sql;
  }
  EXPECT_EQ(First(*db, "SELECT Filename FROM Games WHERE GA_Id = 9999", "Filename"),
            Variant("G09999 (1998)(Pixel Forge)[a].zip"));
}

// Lookups by id go through the primary key, but only a row that holds the
// id counts: an index pointing elsewhere, or nowhere, leaves the answer to a
// scan of the table.
TEST_F(JetDatabaseEngineTest, IdLookupsNeverTrustAWrongIndex) {
  TempDir dir;
  // The index stores the key so that comparing bytes sorts signed numbers: 20002 is 0x4E22 and
  // becomes 80 00 4E 22 with the sign bit flipped. Then come page 00 07 02, which is 1794, and row
  // 0B, which is 11.
  const std::string big = platform::ReadHostFile(Fixture("big.mdb"));
  // The index entry of 20002: the key, then its page (1794) and row (11).
  const std::string entry("\x7F\x80\x00\x4E\x22\x00\x07\x02\x0B", 9);
  ASSERT_NE(big.find(entry), std::string::npos);
  // Each replacement is 9 bytes long like the entry itself, so nothing else in the file moves.
  auto with_entry = [&](const std::string& replacement) {
    std::string damaged = big;
    damaged.replace(damaged.find(entry), entry.size(), replacement);
    return damaged;
  };
  // Row 0A is the neighbour's, row F0 (240) doesn't exist, and page 00 00 75 (117) is no data
  // page. In the last case the entry claims key 20003, so 20002 is missing from the index while
  // 20003 leads to the wrong row.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"intact", big},
      {"points at the row of 20001", with_entry(std::string("\x7F\x80\x00\x4E\x22\x00\x07\x02\x0A", 9))},
      {"points at a row that is not there", with_entry(std::string("\x7F\x80\x00\x4E\x22\x00\x07\x02\xF0", 9))},
      {"points at the index page itself", with_entry(std::string("\x7F\x80\x00\x4E\x22\x00\x00\x75\x00", 9))},
      {"holds another key", with_entry(std::string("\x7F\x80\x00\x4E\x23\x00\x07\x02\x0B", 9))},
  };
  for (const auto& c : cases) {
    std::unique_ptr<Database> db = engine_.OpenDatabase(dir.Write(std::string("big-") + c.name + ".mdb", c.bytes));
    EXPECT_EQ(FirstRow(*db, "SELECT GA_Id, Name FROM Games WHERE GA_Id = 20002", {"GA_Id", "Name"}),
              (std::vector<Variant>{20002, "Haystack"}))
        << c.name;
    // The neighbour's own index entry is untouched and must still give its row.
    EXPECT_EQ(First(*db, "SELECT Name FROM Games WHERE GA_Id = 20001", "Name"), Variant("Needle")) << c.name;
    // No row has this id. With the changed key the index does offer one, the row of 20002, and it
    // has to be turned down and the scan has to find nothing.
    EXPECT_EQ(First(*db, "SELECT Name FROM Games WHERE GA_Id = 20003", "Name"), Variant()) << c.name;
  }
}

TEST_F(JetDatabaseEngineTest, OpenErrors) {
  TempDir dir;
  const std::string games = platform::ReadHostFile(Fixture("games.mdb"));
  // The size is 36 pages of 4096 bytes. Pinning it down guards the fixed offsets used below, which
  // are right for this very fixture only.
  ASSERT_EQ(games.size(), 147456u);
  std::string ace = games;
  // Overwrites the 15 bytes of the format name after the first four with a text of the same
  // length, so only the name differs from a good file.
  ace.replace(4, 15, "Standard ACE DB");
  std::string version2 = games;
  version2[0x14] = 2;
  // The catalog's usage map is row 0 of page 6, 69 bytes at 0xFBB. libmdb
  // reads the catalog through it unchecked: an empty map crashes it; one too
  // short for its own header names no page either.
  auto catalog_map = [&](int map_start, char kind) {
    // Row 1 of page 6 ends where row 0 starts, at 0xFBB. A start of 0xFBB therefore makes it
    // empty, and 0xFB9 leaves it two bytes. `kind` is written at the row's start.
    std::string damaged = games;
    damaged[2 * 4096 + 55] = 1;  // the definition's usage map: row 1 of page 6
    damaged[6 * 4096 + 16] = static_cast<char>(map_start & 0xFF);
    damaged[6 * 4096 + 17] = static_cast<char>(map_start >> 8);
    damaged[6 * 4096 + map_start] = kind;
    return damaged;
  };
  // A folder counts as a file that isn't there, while a file that exists but can't be read as a
  // database gets the format error. That covers an empty file, one with a byte too many and one
  // cut after the header.
  const struct {
    std::string path;
    int32_t number;
  } cases[] = {
      {dir.path() + "/missing.mdb", kErrCouldNotFindFile},
      {dir.path() + "/no/such/folder/games.mdb", kErrCouldNotFindFile},
      {dir.path(), kErrCouldNotFindFile},
      {dir.Write("empty.mdb", ""), kErrUnrecognizedFormat},
      {dir.Write("text.mdb", std::string(8192, 'x')), kErrUnrecognizedFormat},
      {dir.Write("ace.mdb", ace), kErrUnrecognizedFormat},
      {dir.Write("version2.mdb", version2), kErrUnrecognizedFormat},
      {dir.Write("odd-size.mdb", games + "x"), kErrUnrecognizedFormat},
      {dir.Write("header-only.mdb", games.substr(0, 4096)), kErrUnrecognizedFormat},
      {dir.Write("empty-catalog-map.mdb", catalog_map(0xFBB, 1)), kErrUnrecognizedFormat},
      {dir.Write("short-catalog-map.mdb", catalog_map(0xFB9, 0)), kErrUnrecognizedFormat},
  };
  for (const auto& c : cases) {
    try {
      engine_.OpenDatabase(c.path);
      ADD_FAILURE() << "opened " << c.path;
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number(), c.number) << c.path;
      // Both messages must quote the path as the caller gave it.
      const std::string expected = c.number == kErrCouldNotFindFile
                                       ? "Could not find file '" + c.path + "'."
                                       : "Unrecognized database format '" + c.path + "'.";
      EXPECT_EQ(e.description(), expected);
    }
  }
  // The outcome is the same whether the drive isn't mapped or the file is absent, so callers need
  // to handle one error only.
  EXPECT_EQ(ErrorOf([&] { engine_.OpenDatabase("X:\\Games\\games.mdb"); }), kErrCouldNotFindFile);
}

// A link stands for what it points to, as when the file was opened by name.
TEST_F(JetDatabaseEngineTest, LinksAreFollowedToTheDatabase) {
  SKIP_ON_WINDOWS("links need a privilege on Windows");
  TempDir dir;
  // Three links: to a database, to a folder and to nothing. The last two must fail as the folder
  // or the missing file itself would.
  std::filesystem::create_symlink(Fixture("games.mdb"), dir / "games.mdb");
  std::filesystem::create_directory_symlink(dir.path(), dir / "folder.mdb");
  std::filesystem::create_symlink(dir / "nothing", dir / "dangling.mdb");
  std::unique_ptr<Database> db = engine_.OpenDatabase(dir / "games.mdb");
  // Reading a table shows that the linked content was opened, not just that the path was accepted.
  EXPECT_FALSE(db->OpenRecordset("Config", kOpenSnapshot)->Eof());
  EXPECT_EQ(ErrorOf([&] { engine_.OpenDatabase(dir / "folder.mdb"); }), kErrCouldNotFindFile);
  EXPECT_EQ(ErrorOf([&] { engine_.OpenDatabase(dir / "dangling.mdb"); }), kErrCouldNotFindFile);
}

// Opens `path` and runs the queries the launcher sends, reading every value:
// any outcome but a crash, a hang or an unexpected kind of error will do.
void Exercise(JetDatabaseEngine& engine, const std::string& path) {
  // The handlers are nested so that damage met in one value or source doesn't keep the others from
  // being tried. Each level accepts only the errors that can come from a damaged file at that
  // point.
  try {
    std::unique_ptr<Database> db = engine.OpenDatabase(path);
    // The sources take different ways through the engine: plain tables, a scan with a pattern, a
    // lookup by id and an equality on text.
    for (const char* source : {"Config", "Games", "SELECT GA_Id, Comment FROM Games WHERE Filename LIKE \"*\\Deep.*\"",
                               "SELECT * FROM Games WHERE GA_Id = 10", "SELECT GA_Id FROM Games WHERE Name = \"x\""}) {
      try {
        std::unique_ptr<Recordset> rs = db->OpenRecordset(source, kOpenSnapshot);
        if (rs->Eof()) continue;
        // "MajorVersion" belongs to Config and the others to Games, so "item not found" is
        // expected on either table even when nothing is damaged.
        for (const char* f : {"GA_Id", "Name", "Filename", "FA", "Comment", "V_Comment", "PlayersFrom", "Zandrel",
                              "MajorVersion"}) {
          try {
            rs->Field(f);
          } catch (const RuntimeError& e) {
            EXPECT_TRUE(e.number() == kErrItemNotFound || e.number() == kErrUnrecognizedFormat)
                << path << " " << f << ": " << e.what();
          }
        }
      } catch (const RuntimeError& e) {
        // Beyond the format error, damage to the catalog can hide a table, and damage to a
        // definition can lose a column (3061) or change its type (3464).
        EXPECT_TRUE(e.number() == kErrUnrecognizedFormat || e.number() == kErrCannotFindTable ||
                    e.number() == 3061 || e.number() == 3464)
            << path << " " << source << ": " << e.what();
      }
    }
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), kErrUnrecognizedFormat) << path << ": " << e.what();
  }
}

TEST_F(JetDatabaseEngineTest, SurvivesTruncatedFiles) {
  TempDir dir;
  const std::string games = platform::ReadHostFile(Fixture("games.mdb"));
  // The cuts fall within the header, on either side of its end, at several page boundaries and
  // just before the end, where a whole page or a single byte is lost.
  for (size_t size : {size_t{0}, size_t{100}, size_t{4095}, size_t{4096}, size_t{3 * 4096}, size_t{8 * 4096},
                      size_t{12 * 4096}, size_t{16 * 4096}, size_t{20 * 4096}, size_t{24 * 4096}, size_t{30 * 4096},
                      games.size() - 4096, games.size() - 1}) {
    Exercise(engine_, dir.Write("cut-" + std::to_string(size) + ".mdb", games.substr(0, size)));
  }
}

TEST_F(JetDatabaseEngineTest, SurvivesGarbledFiles) {
  TempDir dir;
  const std::string games = platform::ReadHostFile(Fixture("games.mdb"));
  const size_t pages = games.size() / 4096;
  // The fixed seed gives the same damage in each run, so a failure can be repeated, and the file
  // name in the message tells which case it was.
  uint32_t seed = 12345;
  auto random = [&seed] {
    // The unsigned arithmetic wraps around by design. The low bits of such a generator repeat
    // after a short cycle, so the lowest eight are dropped.
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  // Whole pages of noise, one at a time (the header page stays intact).
  for (size_t page = 1; page < pages; ++page) {
    // Starts again from the good file, so just one page is damaged at a time and the reader can
    // get as far as that page allows.
    std::string garbled = games;
    for (size_t i = page * 4096; i < (page + 1) * 4096; ++i) garbled[i] = static_cast<char>(random());
    Exercise(engine_, dir.Write("page-" + std::to_string(page) + ".mdb", garbled));
  }
  // Noise over every page but the header.
  std::string noise = games;
  // With the header intact the file still passes for a Jet database, so the noise reaches the code
  // that reads the catalog.
  for (size_t i = 4096; i < noise.size(); ++i) noise[i] = static_cast<char>(random());
  Exercise(engine_, dir.Write("noise.mdb", noise));
  // Scattered bytes and words overwritten everywhere after the header.
  for (int round = 0; round < 40; ++round) {
    std::string garbled = games;
    for (int k = 0; k < 200; ++k) {
      // The range leaves out the header and the last two bytes, so `at + 1` stays inside the file
      // as well.
      const size_t at = 4096 + random() % (games.size() - 4096 - 2);
      garbled[at] = static_cast<char>(random());
      // For odd `k` the next byte becomes FF or 00 in turn: k = 1 gives FF, k = 3 gives 00. Where
      // the two bytes form a little-endian number, that makes it very large or small, which tries
      // the range checks on offsets and counts.
      if (k % 2) garbled[at + 1] = static_cast<char>(k % 4 == 1 ? 0xFF : 0x00);
    }
    Exercise(engine_, dir.Write("flip-" + std::to_string(round) + ".mdb", garbled));
  }
}

}  // namespace
}  // namespace launcher
