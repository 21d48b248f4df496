// Our reader against libmdb on every fixture: every table, system tables
// too, row by row in stored order, every value and every Null flag.
#include <gtest/gtest.h>
#include <mdbtools.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "launcher/components/jet/jet_file.h"
#include "launcher/components/jet/jet_format.h"

namespace launcher {
namespace {

// One row as text, with a Null flag per column.
struct Cell {
  bool is_null = false;
  std::string text;
};
using Row = std::vector<Cell>;

std::string Hex(const std::string& bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += kHex[c >> 4];
    out += kHex[c & 0xF];
  }
  return out;
}

// The form both sides agree on, per type: numbers compared as numbers (to
// the digits libmdb prints), dates through libmdb's own calendar.
std::string Normal(int type, const std::string& text) {
  switch (type) {
    case kJetSingle:
    case kJetDouble:
    case kJetCurrency:
    case kJetNumeric: {
      char buffer[64];
      std::snprintf(buffer, sizeof buffer, "%.6g", std::strtod(text.c_str(), nullptr));
      return buffer;
    }
    default:
      return text;
  }
}

std::string OurText(const JetColumn& col, const Variant& v) {
  if (v.IsBoolean()) return v.AsBoolean() ? "1" : "0";
  if (v.IsInteger()) return std::to_string(v.AsInteger());
  if (v.IsSingle()) return Normal(col.type, std::to_string(v.AsSingle()));
  if (v.IsDouble()) {
    if (col.type == kJetDateTime) {
      struct tm t = {};
      mdb_date_to_tm(v.AsDouble(), &t);
      char buffer[64];
      std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &t);
      return buffer;
    }
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.17g", v.AsDouble());
    return Normal(col.type, buffer);
  }
  if (v.IsText()) {
    if (col.type == kJetGuid) {
      // libmdb leaves out DAO's "{guid ...}" wrapping.
      // libmdb also prints the last two groups as one.
      std::string s = v.AsText();
      s = s.size() > 8 ? s.substr(6, s.size() - 7) : s;
      return s.size() > 24 ? s.erase(24, 1) : s;
    }
    if (col.type == kJetOle || col.type == kJetBinary) return Hex(v.AsText());
    if (col.type > kJetComplex || col.type == 0x11) return "";  // libmdb reads no value
    return v.AsText();
  }
  return "?";
}

std::vector<Row> OurRows(JetFile& file, size_t table_index) {
  JetTable& table = file.Table(table_index);
  std::vector<Row> rows;
  for (size_t r = 0; table.HasRow(r); ++r) {
    Row row;
    for (size_t c = 0; c < table.column_count(); ++c) {
      const Variant v = table.Value(r, c);
      row.push_back({v.IsNull(), v.IsNull() ? "" : OurText(table.column(c), v)});
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<Row> LibmdbRows(MdbHandle* mdb, MdbCatalogEntry* entry) {
  std::vector<Row> rows;
  MdbTableDef* def = mdb_read_table(entry);
  if (!def) return rows;
  mdb_read_columns(def);
  const unsigned columns = def->num_cols;
  std::vector<std::unique_ptr<char[]>> bound;
  std::vector<int> lengths(columns);
  for (unsigned c = 0; c < columns; ++c) {
    bound.push_back(std::make_unique<char[]>(MDB_BIND_SIZE));
    mdb_bind_column(def, static_cast<int>(c + 1), bound.back().get(), &lengths[c]);
  }
  std::vector<MdbField> fields(columns);
  mdb_rewind_table(def);
  while (mdb_fetch_row(def)) {
    // Null flags come from the row's own mask, which the bound values lose.
    int start = 0;
    size_t size = 0;
    mdb_find_row(mdb, static_cast<int>(def->cur_row) - 1, &start, &size);
    mdb_crack_row(def, start & 0x1FFF, size, fields.data());
    Row row;
    for (unsigned c = 0; c < columns; ++c) {
      auto* col = static_cast<MdbColumn*>(g_ptr_array_index(def->columns, c));
      Cell cell;
      cell.is_null = col->col_type != MDB_BOOL && fields[c].is_null;
      if (!cell.is_null) {
        std::string text(bound[c].get(), static_cast<size_t>(std::max(lengths[c], 0)));
        if (col->col_type == MDB_OLE) {
          size_t ole_size = 0;
          void* ole = mdb_ole_read_full(mdb, col, &ole_size);
          text = ole ? std::string(static_cast<char*>(ole), ole_size) : std::string();
          free(ole);
        }
        // A bound binary value ends at its first zero byte; the row has it whole.
        if (col->col_type == MDB_BINARY) {
          text.assign(reinterpret_cast<const char*>(mdb->pg_buf) + fields[c].start, fields[c].siz);
        }
        if (col->col_type == MDB_OLE || col->col_type == MDB_BINARY) text = Hex(text);
        if (col->col_type > MDB_COMPLEX || col->col_type == 0x11) text.clear();
        cell.text = Normal(col->col_type, text);
      }
      row.push_back(std::move(cell));
    }
    rows.push_back(std::move(row));
  }
  mdb_free_tabledef(def);
  return rows;
}

TEST(JetDifferentialTest, BothReadersReadEveryFixtureAlike) {
  size_t files = 0, tables = 0, values = 0;
  for (const auto& item : std::filesystem::directory_iterator(FIXTURES_DIR)) {
    if (item.path().extension() != ".mdb") continue;
    const std::string path = item.path().string();
    const std::string name = item.path().filename().string();
    ++files;
    std::shared_ptr<JetFile> ours = JetFile::Open(path, path);
    MdbHandle* mdb = mdb_open(path.c_str(), MDB_NOFLAGS);
    ASSERT_NE(mdb, nullptr) << name;
    mdb_set_date_fmt(mdb, "%Y-%m-%d %H:%M:%S");
    mdb_set_bind_size(mdb, MDB_BIND_SIZE);
    ASSERT_TRUE(mdb_read_catalog(mdb, MDB_TABLE)) << name;
    ASSERT_EQ(ours->tables().size(), mdb->catalog->len) << name;
    for (guint t = 0; t < mdb->catalog->len; ++t) {
      auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, t));
      const std::string where = name + " " + entry->object_name;
      ASSERT_EQ(ours->tables()[t].name, entry->object_name) << where;
      ASSERT_EQ(ours->tables()[t].page, entry->table_pg) << where;
      const std::vector<Row> expected = LibmdbRows(mdb, entry);
      const std::vector<Row> got = OurRows(*ours, t);
      ASSERT_EQ(got.size(), expected.size()) << where;
      for (size_t r = 0; r < got.size(); ++r) {
        ASSERT_EQ(got[r].size(), expected[r].size()) << where;
        for (size_t c = 0; c < got[r].size(); ++c) {
          const std::string at = where + " row " + std::to_string(r) + " column " +
                                 ours->Table(t).column(c).name;
          EXPECT_EQ(got[r][c].is_null, expected[r][c].is_null) << at;
          EXPECT_EQ(got[r][c].text, expected[r][c].text) << at;
          ++values;
        }
      }
      ++tables;
    }
    mdb_close(mdb);
  }
  EXPECT_GE(files, 15u);
  // The system tables and the 20,002 games of big.mdb, at least.
  EXPECT_GT(values, 20002u * 14);
  std::printf("compared %zu values in %zu tables of %zu files\n", values, tables, files);
}

}  // namespace
}  // namespace launcher
