// Both readers' view of a Jet file; see jet_oracle.h.
#include "tests/jet_oracle/jet_oracle.h"

#include <mdbtools.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "launcher/components/jet/jet_file.h"
#include "launcher/components/jet/jet_format.h"

namespace launcher {

namespace {

std::string Hex(const std::string& bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  // The unsigned type keeps a byte from 0x80 up from becoming a negative index: 0xE9 gives "e9".
  for (unsigned char c : bytes) {
    out += kHex[c >> 4];
    out += kHex[c & 0xF];
  }
  return out;
}

// Types libmdb gives no value for (later versions' types, damaged records).
bool HasNoValueInLibmdb(int type) {
  // Both readers ask this, so a column of such a type yields empty text on either side instead of
  // a false difference.
  return type == 0 || type == 0x0D || type == 0x0E || type == 0x11 || type > kJetComplex;
}

// Numbers to the six digits libmdb prints a Single with.
std::string Number(double value) {
  char buffer[64];
  // 1234567 becomes "1.23457e+06", so a difference beyond the sixth digit does not show in a
  // comparison.
  std::snprintf(buffer, sizeof buffer, "%.6g", value);
  return buffer;
}

// Parses libmdb's printed number and prints it again through Number, so that "12.5000" and our
// 12.5 both end as "12.5". Text of the other types passes unchanged.
std::string Normal(int type, const std::string& text) {
  switch (type) {
    case kJetSingle:
    case kJetDouble:
    case kJetCurrency:
    case kJetNumeric:
      return Number(std::strtod(text.c_str(), nullptr));
    default:
      return text;
  }
}

std::string OurText(const JetColumn& col, const Variant& v) {
  if (HasNoValueInLibmdb(col.type)) return "";
  if (v.IsBoolean()) return v.AsBoolean() ? "1" : "0";
  if (v.IsInteger()) return std::to_string(v.AsInteger());
  if (v.IsSingle()) return Number(v.AsSingle());
  if (v.IsDouble()) return Number(v.AsDouble());
  if (v.IsDate()) {
    struct tm t = {};
    // The conversion is libmdb's own, so both sides turn the day fraction into seconds alike. The
    // format below must stay equal to the one ReadWithLibmdb sets.
    mdb_date_to_tm(v.AsDate(), &t);
    char buffer[64];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &t);
    return buffer;
  }
  // A kind of value not handled here gives a mark that stands out in the comparison.
  if (!v.IsText()) return "?";
  if (col.type == kJetGuid) {
    // libmdb leaves out DAO's "{guid ...}" and prints the last two groups as one.
    std::string s = v.AsText();
    // Dropping the 6 characters of "{guid " and the final brace turns 45 characters into the 38 of
    // "{8-4-4-4-12}". Index 24 is then the last hyphen, which the next line removes.
    s = s.size() > 8 ? s.substr(6, s.size() - 7) : s;
    return s.size() > 24 ? s.erase(24, 1) : s;
  }
  if (col.type == kJetOle || col.type == kJetBinary) return Hex(v.AsText());
  // libmdb hands text over as C strings.
  return v.AsText().substr(0, v.AsText().find('\0'));
}

}  // namespace

std::vector<OracleTable> ReadWithOurReader(const std::string& path) {
  std::shared_ptr<JetFile> file = JetFile::Open(path, path);
  std::vector<OracleTable> out;
  for (size_t t = 0; t < file->tables().size(); ++t) {
    OracleTable table{file->tables()[t].name, file->tables()[t].page, {}, {}};
    JetTable& ours = file->Table(t);
    for (size_t c = 0; c < ours.column_count(); ++c) {
      const std::string& name = ours.column(c).name;
      table.columns.push_back(name.substr(0, name.find('\0')));  // libmdb's names are C strings
    }
    for (size_t r = 0; ours.HasRow(r); ++r) {
      std::vector<OracleCell> row;
      for (size_t c = 0; c < ours.column_count(); ++c) {
        const Variant v = ours.Value(r, c);
        // libmdb gives nothing at all for types it does not know.
        if (HasNoValueInLibmdb(ours.column(c).type)) {
          row.push_back({});
          continue;
        }
        // A null and an empty string both carry empty text; only the flag tells them apart.
        row.push_back({v.IsNull(), v.IsNull() ? "" : OurText(ours.column(c), v)});
      }
      table.rows.push_back(std::move(row));
    }
    out.push_back(std::move(table));
  }
  return out;
}

// Binds a buffer to every column of a table, then fetches row by row and corrects the cells whose
// bound text loses something. A file that cannot be opened, or whose catalog cannot be read, gives
// an empty list, just like one without tables.
std::vector<OracleTable> ReadWithLibmdb(const std::string& path) {
  std::vector<OracleTable> out;
  MdbHandle* mdb = mdb_open(path.c_str(), MDB_NOFLAGS);
  if (!mdb) return out;
  mdb_set_date_fmt(mdb, "%Y-%m-%d %H:%M:%S");
  if (!mdb_read_catalog(mdb, MDB_TABLE)) {
    mdb_close(mdb);
    return out;
  }
  for (guint t = 0; t < mdb->catalog->len; ++t) {
    auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, t));
    OracleTable table{entry->object_name, static_cast<uint32_t>(entry->table_pg), {}, {}};
    MdbTableDef* def = mdb_read_table(entry);
    // A table libmdb cannot read is left out.
    if (!def || !mdb_read_columns(def)) {
      mdb_free_tabledef(def);
      continue;
    }
    const unsigned columns = def->num_cols;
    std::vector<std::unique_ptr<char[]>> bound;
    // Sized once before binding, because libmdb keeps pointers to these elements and to the
    // buffers in bound. The buffers are separate heap blocks, so they stay put while bound itself
    // grows.
    std::vector<int> lengths(columns);
    for (unsigned c = 0; c < columns; ++c) {
      auto* col = static_cast<MdbColumn*>(g_ptr_array_index(def->columns, c));
      table.columns.push_back(col->name);
      bound.push_back(std::make_unique<char[]>(mdb->bind_size));
      // libmdb counts bound columns from 1.
      mdb_bind_column(def, static_cast<int>(c + 1), bound.back().get(), &lengths[c]);
    }
    std::vector<MdbField> fields(columns);
    mdb_rewind_table(def);
    while (mdb_fetch_row(def)) {
      // Null flags come from the row's own mask, which the bound values lose.
      int start = 0;
      size_t size = 0;
      // The fetch has already moved cur_row past the row it delivered, hence the step back by one.
      mdb_find_row(mdb, static_cast<int>(def->cur_row) - 1, &start, &size);
      // The upper bits of a row's offset are flags: 0x4F20 means offset 0x0F20.
      mdb_crack_row(def, start & 0x1FFF, size, fields.data());
      std::vector<OracleCell> row;
      for (unsigned c = 0; c < columns; ++c) {
        auto* col = static_cast<MdbColumn*>(g_ptr_array_index(def->columns, c));
        OracleCell cell;
        // Jet keeps a Boolean's value in the null mask itself, so there the flag means false and
        // not null.
        cell.is_null = col->col_type != MDB_BOOL && !HasNoValueInLibmdb(col->col_type) && fields[c].is_null;
        if (!cell.is_null) {
          // A negative length would turn into a huge size.
          std::string text(bound[c].get(), static_cast<size_t>(std::max(lengths[c], 0)));
          if (col->col_type == MDB_OLE) {
            // On a damaged chain libmdb reads on past the length the value states.
            const auto* header = reinterpret_cast<const unsigned char*>(mdb->pg_buf) + fields[c].start;
            // The value starts with its length, whose top two bits are flags: 0x8000000A states 10
            // bytes. A field too short to hold a length counts as 0, which leaves the text empty.
            const size_t stated = fields[c].siz >= 4 ? JetU32(header) & 0x3FFFFFFF : 0;
            size_t ole_size = 0;
            void* ole = mdb_ole_read_full(mdb, col, &ole_size);
            text = ole ? std::string(static_cast<char*>(ole), std::min(ole_size, stated)) : std::string();
            // mdb_ole_read_full hands over a malloc'd buffer that the caller must free.
            free(ole);
          }
          // A bound binary value ends at its first zero byte; the row has it whole.
          if (col->col_type == MDB_BINARY) {
            text.assign(reinterpret_cast<const char*>(mdb->pg_buf) + fields[c].start, fields[c].siz);
          }
          // Same form as OurText gives these two types.
          if (col->col_type == MDB_OLE || col->col_type == MDB_BINARY) text = Hex(text);
          if (HasNoValueInLibmdb(col->col_type)) text.clear();
          cell.text = Normal(col->col_type, text);
        }
        row.push_back(std::move(cell));
      }
      table.rows.push_back(std::move(row));
    }
    mdb_free_tabledef(def);
    out.push_back(std::move(table));
  }
  mdb_close(mdb);
  return out;
}

// Renders a table as text, so two readings can be compared as strings, with columns and rows in
// the order they were read. Hex keeps a line break or bar inside a value from looking like
// structure: "Hi" becomes " |4869". Empty text is a bare " |", and " |null" cannot be mistaken for
// hex digits.
std::string DescribeTable(const OracleTable& table) {
  std::string out = "table " + table.name + " page " + std::to_string(table.page) + "\n";
  for (const std::string& c : table.columns) out += "column " + Hex(c) + "\n";
  for (const auto& row : table.rows) {
    out += "row";
    for (const OracleCell& cell : row) out += cell.is_null ? " |null" : " |" + Hex(cell.text);
    out += "\n";
  }
  return out;
}

}  // namespace launcher
