// Our reader against libmdb on every fixture: every table, system tables
// too, its column names, and row by row in stored order every value and
// every Null flag.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/jet_oracle/jet_oracle.h"

namespace launcher {
namespace {

TEST(JetDifferentialTest, BothReadersReadEveryFixtureAlike) {
  size_t files = 0, tables = 0, values = 0;
  for (const auto& item : std::filesystem::directory_iterator(FIXTURES_DIR)) {
    if (item.path().extension() != ".mdb") continue;
    const std::string path = item.path().string();
    const std::string name = item.path().filename().string();
    ++files;
    const std::vector<OracleTable> expected = ReadWithLibmdb(path);
    const std::vector<OracleTable> got = ReadWithOurReader(path);
    ASSERT_EQ(got.size(), expected.size()) << name;
    for (size_t t = 0; t < got.size(); ++t) {
      const std::string where = name + " " + expected[t].name;
      ASSERT_EQ(got[t].name, expected[t].name) << where;
      ASSERT_EQ(got[t].page, expected[t].page) << where;
      ASSERT_EQ(got[t].columns, expected[t].columns) << where;
      ASSERT_EQ(got[t].rows.size(), expected[t].rows.size()) << where;
      for (size_t r = 0; r < got[t].rows.size(); ++r) {
        for (size_t c = 0; c < got[t].columns.size(); ++c) {
          const std::string at = where + " row " + std::to_string(r) + " column " + got[t].columns[c];
          EXPECT_EQ(got[t].rows[r][c].is_null, expected[t].rows[r][c].is_null) << at;
          EXPECT_EQ(got[t].rows[r][c].text, expected[t].rows[r][c].text) << at;
          ++values;
        }
      }
      ++tables;
    }
  }
  EXPECT_GE(files, 15u);
  // The system tables and the 20,002 games of big.mdb, at least.
  EXPECT_GT(values, 20002u * 14);
  std::printf("compared %zu values in %zu tables of %zu files\n", values, tables, files);
}

}  // namespace
}  // namespace launcher
