// Tests of the Jet row reader: on every row of every fixture it finds the
// fields libmdb finds, and it refuses rows and directory entries that point
// outside their bounds.
#include "launcher/components/jet/jet_rows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/test_folder.h"

#ifndef _WIN32
#include <mdbtools.h>
#endif

namespace launcher {
namespace {

constexpr size_t kPageSize = 4096;
constexpr size_t kRowCountOffset = 12;  // Jet 4

#ifndef _WIN32
std::vector<JetColumnLayout> Layouts(MdbTableDef* def) {
  std::vector<JetColumnLayout> out;
  for (unsigned i = 0; i < def->num_cols; ++i) {
    const auto* col = static_cast<const MdbColumn*>(g_ptr_array_index(def->columns, i));
    out.push_back({static_cast<unsigned>(col->col_num), col->is_fixed != 0, static_cast<size_t>(col->fixed_offset),
                   static_cast<size_t>(col->col_size), col->var_col_num});
  }
  return out;
}
#endif

TEST(JetRowsTest, FindsTheFieldsLibmdbFinds) {
#ifdef _WIN32
  GTEST_SKIP() << "libmdb, the second reader, does not build for Windows";
#else
  size_t rows_compared = 0;
  for (const char* name : {"games.mdb", "big.mdb", "games-double.mdb", "games-missing-column.mdb",
                           "config-null-major.mdb", "no-config.mdb", "demo.mdb"}) {
    const std::string path = std::string(FIXTURES_DIR) + "/" + name;
    const std::string file = platform::ReadHostFile(path);
    MdbHandle* mdb = mdb_open(path.c_str(), MDB_NOFLAGS);
    ASSERT_NE(mdb, nullptr) << name;
    ASSERT_TRUE(mdb_read_catalog(mdb, MDB_TABLE)) << name;
    for (guint t = 0; t < mdb->catalog->len; ++t) {
      auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, t));
      if (entry->object_type != MDB_TABLE) continue;
      MdbTableDef* def = mdb_read_table(entry);
      ASSERT_NE(def, nullptr);
      ASSERT_TRUE(mdb_read_columns(def));
      const JetRowFormat format(Layouts(def));
      std::vector<MdbField> expected(def->num_cols);
      for (size_t page = 1; page < file.size() / kPageSize; ++page) {
        const auto* p = reinterpret_cast<const unsigned char*>(file.data() + page * kPageSize);
        const unsigned long owner = p[4] | (p[5] << 8) | (p[6] << 16) | (static_cast<unsigned long>(p[7]) << 24);
        if (p[0] != MDB_PAGE_DATA || owner != entry->table_pg) continue;
        for (size_t r = 0; r < JetRowCount(p, kPageSize, kRowCountOffset); ++r) {
          const std::optional<JetRow> row = FindJetRow(p, kPageSize, kRowCountOffset, r);
          if (!row || row->deleted || row->size == 0) continue;
          std::memcpy(mdb->pg_buf, p, kPageSize);
          const int columns = mdb_crack_row(def, static_cast<int>(row->start), row->size, expected.data());
          const std::optional<JetRowFrame> frame = format.Frame(p, *row);
          const std::string where = std::string(name) + " " + entry->object_name + " page " +
                                    std::to_string(page) + " row " + std::to_string(r);
          ASSERT_EQ(frame.has_value(), columns >= 0) << where;
          if (!frame) continue;
          ASSERT_EQ(static_cast<int>(frame->columns), columns) << where;
          for (size_t c = 0; c < def->num_cols; ++c) {
            const JetField field = format.Field(p, *frame, c);
            ASSERT_EQ(field.present, expected[c].value != nullptr) << where << " column " << c;
            ASSERT_EQ(field.is_null, expected[c].is_null != 0) << where << " column " << c;
            if (!field.present) continue;
            ASSERT_EQ(field.start, expected[c].start) << where << " column " << c;
            ASSERT_EQ(field.size, expected[c].siz) << where << " column " << c;
          }
          ++rows_compared;
        }
      }
      mdb_free_tabledef(def);
    }
    mdb_close(mdb);
  }
  // The system tables and all 20,002 games, at least.
  EXPECT_GT(rows_compared, 20100u);
#endif
}

// A page with a row directory of the given entries.
std::vector<unsigned char> Page(const std::vector<unsigned>& entries) {
  std::vector<unsigned char> page(kPageSize);
  page[0] = 0x01;  // a data page
  page[kRowCountOffset] = static_cast<unsigned char>(entries.size());
  page[kRowCountOffset + 1] = static_cast<unsigned char>(entries.size() >> 8);
  for (size_t i = 0; i < entries.size(); ++i) {
    page[kRowCountOffset + 2 + 2 * i] = static_cast<unsigned char>(entries[i]);
    page[kRowCountOffset + 3 + 2 * i] = static_cast<unsigned char>(entries[i] >> 8);
  }
  return page;
}

TEST(JetRowsTest, RowDirectoryStaysOnThePage) {
  // Rows are stored from the page's end backwards: each ends where the one
  // before it starts.
  // The high bits flag a deleted row (0x8000) and a row that moved to another
  // page (0x4000); they take no part in where a row lies.
  const std::vector<unsigned char> page =
      Page({4000, 3900 | 0x8000, 3800 | 0x4000, 3700 | 0xC000, 3950, 0x1FFF, 100});
  const struct {
    size_t row;
    std::optional<JetRow> want;
  } cases[] = {
      {0, JetRow{4000, 96, false, false}},
      {1, JetRow{3900, 100, true, false}},
      {2, JetRow{3800, 100, false, true}},
      {3, JetRow{3700, 100, true, true}},
      {4, std::nullopt},  // starts after the row before it
      {5, std::nullopt},  // starts beyond the page
      {6, std::nullopt},  // ends where row 5 claims to start, beyond the page
      {7, std::nullopt},  // no such row
  };
  for (const auto& c : cases) {
    const std::optional<JetRow> got = FindJetRow(page.data(), kPageSize, kRowCountOffset, c.row);
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.row;
    if (!got) continue;
    EXPECT_EQ(got->start, c.want->start) << c.row;
    EXPECT_EQ(got->size, c.want->size) << c.row;
    EXPECT_EQ(got->deleted, c.want->deleted) << c.row;
    EXPECT_EQ(got->overflow, c.want->overflow) << c.row;
  }
  // A count larger than the directory can hold is capped.
  std::vector<unsigned char> full = Page({});
  full[kRowCountOffset] = 0xFF;
  full[kRowCountOffset + 1] = 0xFF;
  EXPECT_EQ(JetRowCount(full.data(), kPageSize, kRowCountOffset), (kPageSize - kRowCountOffset - 2) / 2);
}

TEST(JetRowsTest, RefusesRowsWhoseFramePointsOutside) {
  // One fixed Long Integer (column 0) and one variable text (column 1).
  const JetRowFormat format({{0, true, 0, 4, 0}, {1, false, 0, 0, 0}});
  // count(2) | long(4) | "ab" | offsets: end, start (2 each) | var count(2) | mask(1)
  auto row_bytes = [](unsigned columns, unsigned var_count, unsigned start, unsigned end, unsigned mask) {
    return std::vector<unsigned char>{static_cast<unsigned char>(columns), 0, 1, 0, 0, 0, 'a', 'b',
                                      static_cast<unsigned char>(end), 0, static_cast<unsigned char>(start), 0,
                                      static_cast<unsigned char>(var_count), 0, static_cast<unsigned char>(mask)};
  };
  const struct {
    const char* name;
    std::vector<unsigned char> bytes;
    bool framed;
  } cases[] = {
      {"well formed", row_bytes(2, 1, 6, 8, 0x3), true},
      {"text ends past the row", row_bytes(2, 1, 6, 40, 0x3), false},
      {"more variable columns than the row has room for", row_bytes(2, 200, 6, 8, 0x3), false},
      {"more variable columns than columns", row_bytes(1, 2, 6, 8, 0x3), false},
      {"mask larger than the row", row_bytes(255, 1, 6, 8, 0x3), false},
      {"too short for its column count", {2}, false},
  };
  for (const auto& c : cases) {
    std::vector<unsigned char> page(kPageSize);
    std::memcpy(page.data() + 1000, c.bytes.data(), c.bytes.size());
    const std::optional<JetRowFrame> frame = format.Frame(page.data(), JetRow{1000, c.bytes.size(), false});
    EXPECT_EQ(frame.has_value(), c.framed) << c.name;
  }
  std::vector<unsigned char> page(kPageSize);
  const std::vector<unsigned char> good = row_bytes(2, 1, 6, 8, 0x1);
  std::memcpy(page.data() + 1000, good.data(), good.size());
  const JetRowFrame frame = *format.Frame(page.data(), JetRow{1000, good.size(), false});
  const JetField number = format.Field(page.data(), frame, 0);
  EXPECT_TRUE(number.present && !number.is_null);
  EXPECT_EQ(number.start, 1002);
  EXPECT_EQ(number.size, 4);
  const JetField text = format.Field(page.data(), frame, 1);
  EXPECT_TRUE(text.present && text.is_null);  // its bit is clear
  EXPECT_EQ(text.start, 1006);
  EXPECT_EQ(text.size, 2);
}

// A table whose only variable column (1) was deleted and a fixed one (2)
// added since: a row from before holds the number and the deleted text, and
// no room for the new column.
TEST(JetRowsTest, ReadsTheVariablePartOfATableWithoutVariableColumns) {
  const JetRowFormat format({{0, true, 0, 4, 0}, {2, true, 4, 2, 0}}, false, true);
  const std::vector<unsigned char> row = {2, 0, 1, 0, 0, 0, 'a', 'b', 8, 0, 6, 0, 1, 0, 0x3};
  std::vector<unsigned char> page(kPageSize);
  std::memcpy(page.data() + 1000, row.data(), row.size());
  const std::optional<JetRowFrame> frame = format.Frame(page.data(), JetRow{1000, row.size(), false});
  ASSERT_TRUE(frame);
  EXPECT_TRUE(format.Field(page.data(), *frame, 0).present);
  EXPECT_FALSE(format.Field(page.data(), *frame, 1).present);
}

}  // namespace
}  // namespace launcher
