// Our reader against libmdb: every table, system tables too, its column
// names, and row by row every value and every Null flag. On our fixtures
// both read alike in stored order; on the files Access wrote (a folder beside
// the repository, when present) they differ only as AsLibmdbReadsIt() says.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "launcher/components/jet/jet_database_engine.h"
#include "platform/test_folder.h"
#include "tests/jet_oracle/jet_oracle.h"

namespace launcher {
namespace {

struct Tally {
  size_t files = 0, tables = 0, values = 0;
};

void ExpectAlike(const OracleTable& got, const OracleTable& expected, const std::string& where, Tally& tally) {
  ASSERT_EQ(got.columns, expected.columns) << where;
  ASSERT_EQ(got.rows.size(), expected.rows.size()) << where;
  for (size_t r = 0; r < got.rows.size(); ++r) {
    for (size_t c = 0; c < got.columns.size(); ++c) {
      const std::string at = where + " row " + std::to_string(r) + " column " + got.columns[c];
      EXPECT_EQ(got.rows[r][c].is_null, expected.rows[r][c].is_null) << at;
      EXPECT_EQ(got.rows[r][c].text, expected.rows[r][c].text) << at;
      ++tally.values;
    }
  }
  ++tally.tables;
}

TEST(JetDifferentialTest, BothReadersReadEveryFixtureAlike) {
  Tally tally;
  for (const auto& item : std::filesystem::directory_iterator(FIXTURES_DIR)) {
    if (item.path().extension() != ".mdb") continue;
    const std::string path = item.path().string();
    const std::string name = item.path().filename().string();
    ++tally.files;
    const std::vector<OracleTable> expected = ReadWithLibmdb(path);
    const std::vector<OracleTable> got = ReadWithOurReader(path);
    ASSERT_EQ(got.size(), expected.size()) << name;
    for (size_t t = 0; t < got.size(); ++t) {
      const std::string where = name + " " + expected[t].name;
      ASSERT_EQ(got[t].name, expected[t].name) << where;
      ASSERT_EQ(got[t].page, expected[t].page) << where;
      ExpectAlike(got[t], expected[t], where, tally);
    }
  }
  EXPECT_GE(tally.files, 15u);
  // The system tables and the 20,002 games of big.mdb, at least.
  EXPECT_GT(tally.values, 20002u * 14);
  std::printf("compared %zu values in %zu tables of %zu files\n", tally.values, tally.tables, tally.files);
}

// A database the benchmarks' writer wrote from big.mdb, larger than any
// fixture: its usage map planned into many runs, its primary key rebuilt.
// The CTest step that writes it names it.
TEST(JetDifferentialTest, BothReadersReadAWrittenBigDatabaseAlike) {
  const char* path = std::getenv("JET_WRITTEN_DATABASE");
  if (!path) GTEST_SKIP() << "JET_WRITTEN_DATABASE names no database";
  Tally tally;
  const std::vector<OracleTable> expected = ReadWithLibmdb(path);
  const std::vector<OracleTable> got = ReadWithOurReader(path);
  ASSERT_EQ(got.size(), expected.size());
  for (size_t t = 0; t < got.size(); ++t) {
    ASSERT_EQ(got[t].name, expected[t].name);
    ExpectAlike(got[t], expected[t], got[t].name, tally);
  }
  EXPECT_GT(tally.values, 30002u * 14);
  JetDatabaseEngine engine;
  std::unique_ptr<Database> db = engine.OpenDatabase(path);
  for (const auto& [sql, id] : std::vector<std::pair<std::string, int64_t>>{
           {"SELECT GA_Id FROM Games WHERE Filename = \"needle.adf\"", 30001},
           {"SELECT GA_Id FROM Games WHERE Filename LIKE \"*\\Haystack.*\"", 30002},
           {"SELECT GA_Id FROM Games WHERE GA_Id = 1", 1},
           {"SELECT GA_Id FROM Games WHERE GA_Id = 29999", 29999},
           {"SELECT GA_Id FROM Games WHERE Filename LIKE \"*G29999 (1998)*\"", 29999},
           {"SELECT GA_Id FROM Games WHERE Comment LIKE \"Comment for game 15000:*\"", 15000},
       }) {
    std::unique_ptr<Recordset> rs = db->OpenRecordset(sql, kOpenSnapshot);
    ASSERT_FALSE(rs->Eof()) << sql;
    EXPECT_EQ(rs->Field("GA_Id"), Variant(id)) << sql;
  }
}

// Whether a data page of the table holds a row moved elsewhere.
bool HasMovedRows(const std::string& file, uint32_t table_page) {
  constexpr unsigned kMoved = 0x4000;
  const bool jet3 = file.size() > 0x14 && file[0x14] == 0;
  const size_t page_size = jet3 ? 2048 : 4096;
  const size_t row_count = jet3 ? 8 : 12;
  auto u16 = [&](size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(file[at]) | static_cast<unsigned char>(file[at + 1]) << 8);
  };
  for (size_t page = 1; page < file.size() / page_size; ++page) {
    const size_t at = page * page_size;
    const uint32_t owner = u16(at + 4) | static_cast<uint32_t>(u16(at + 6)) << 16;
    if (file[at] != 1 || owner != table_page) continue;
    const size_t rows = std::min<size_t>(u16(at + row_count), (page_size - row_count - 2) / 2);
    for (size_t r = 0; r < rows; ++r) {
      if (u16(at + row_count + 2 + 2 * r) & kMoved) return true;
    }
  }
  return false;
}

// Our reading of a table turned into libmdb's where the two differ by design:
// - a row moved to another page libmdb reads where it now lies, in that
//   page's order, and we in its first place, as the format's own writers
//   expect; so where rows moved, the rows are compared in a sorted order;
// - a byte the code page leaves undefined libmdb shows as '?', and we as the
//   control character of the same number (as Windows reads it) or U+FFFD.
void AsLibmdbReadsIt(bool jet3, bool rows_moved, OracleTable& table) {
  if (jet3) {
    for (auto& row : table.rows) {
      for (OracleCell& cell : row) {
        std::string& text = cell.text;
        for (size_t i = 0; i + 1 < text.size(); ++i) {
          const auto lead = static_cast<unsigned char>(text[i]), next = static_cast<unsigned char>(text[i + 1]);
          if (lead == 0xC2 && next >= 0x80 && next < 0xA0) {
            text.replace(i, 2, "?");
          } else if (text.compare(i, 3, "\xEF\xBF\xBD") == 0) {
            text.replace(i, 3, "?");
          }
        }
      }
    }
  }
  if (!rows_moved) return;
  auto cell_before = [](const OracleCell& x, const OracleCell& y) {
    return std::tie(x.is_null, x.text) < std::tie(y.is_null, y.text);
  };
  std::sort(table.rows.begin(), table.rows.end(), [&](const auto& a, const auto& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), cell_before);
  });
}

TEST(JetDifferentialTest, BothReadersReadEveryFileAccessWroteAlike) {
  const std::filesystem::path corpus = JET_CORPUS_DIR;
  if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no Jet files at " << corpus.string();
  Tally tally;
  for (const auto& item : std::filesystem::directory_iterator(corpus)) {
    if (item.path().extension() != ".mdb") continue;
    const std::string path = item.path().string();
    const std::string name = item.path().filename().string();
    const std::string file = platform::ReadHostFile(path);
    const bool jet3 = file.size() > 0x14 && file[0x14] == 0;
    ++tally.files;
    std::vector<OracleTable> expected = ReadWithLibmdb(path);
    std::vector<OracleTable> got;
    ASSERT_NO_THROW(got = ReadWithOurReader(path)) << name;
    for (OracleTable& table : got) {
      const std::string where = name + " " + table.name;
      const auto theirs = std::find_if(expected.begin(), expected.end(), [&](const OracleTable& t) {
        return t.name == table.name && t.page == table.page;
      });
      if (theirs == expected.end()) {
        ADD_FAILURE() << where << ": libmdb cannot read it";
        continue;
      }
      const bool moved = HasMovedRows(file, table.page);
      AsLibmdbReadsIt(jet3, moved, table);
      AsLibmdbReadsIt(false, moved, *theirs);
      ExpectAlike(table, *theirs, where, tally);
    }
  }
  EXPECT_GE(tally.files, 30u);
  std::printf("compared %zu values in %zu tables of %zu files\n", tally.values, tally.tables, tally.files);
}

}  // namespace
}  // namespace launcher
