// The Jet database engine: files, tables, recordsets and queries; see
// jet_database_engine.h.
#include "launcher/components/jet_database_engine.h"

#include <fcntl.h>
#include <iconv.h>
#include <mdbtools.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/components/jet_index.h"
#include "launcher/components/jet_pages.h"
#include "launcher/components/jet_rows.h"
#include "launcher/components/jet_text.h"
#include "launcher/components/jet_usage_map.h"
#include "launcher/components/like_pattern.h"
#include "launcher/components/quiet_stderr.h"
#include "launcher/components/sql_query.h"
#include "launcher/components/text_compare.h"
#include "platform/host_path.h"
#include "platform/runtime_error.h"

namespace launcher {

namespace {

constexpr int32_t kErrInvalidArgument = 3001;
constexpr int32_t kErrNoCurrentRecord = 3021;
constexpr int32_t kErrTooFewParameters = 3061;
constexpr int32_t kErrObjectClosed = 3420;
constexpr int32_t kErrCriteriaTypeMismatch = 3464;
constexpr int32_t kErrInvalidPattern = 93;

constexpr size_t kJet3PageSize = 2048;
constexpr size_t kJet4PageSize = 4096;
// Header, global usage map and the system catalog's definition at least.
constexpr uint64_t kMinimumPages = 3;
constexpr unsigned char kSignature[] = "Standard Jet DB";  // 16 bytes with its NUL
constexpr size_t kSignatureOffset = 4;
constexpr size_t kVersionOffset = 0x14;

constexpr uint32_t kLongValueInline = 0x80000000u;
constexpr uint32_t kLongValueSinglePage = 0x40000000u;
constexpr uint32_t kLongValueLengthMask = 0x3FFFFFFFu;
constexpr size_t kLongValueHeader = MDB_MEMO_OVERHEAD;

[[noreturn]] void ThrowCouldNotFind(const std::string& path) {
  throw platform::RuntimeError(platform::kErrCouldNotFindFile, "Could not find file '" + path + "'.");
}

[[noreturn]] void ThrowUnrecognized(const std::string& path) {
  throw platform::RuntimeError(platform::kErrUnrecognizedFormat, "Unrecognized database format '" + path + "'.");
}

[[noreturn]] void ThrowClosed() {
  throw platform::RuntimeError(kErrObjectClosed, "Object invalid or no longer set.");
}

uint32_t ReadU32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

uint64_t ReadU64(const unsigned char* p) {
  return static_cast<uint64_t>(ReadU32(p)) | (static_cast<uint64_t>(ReadU32(p + 4)) << 32);
}

uint16_t ReadU16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

template <typename T>
T ReadAs(uint64_t bits) {
  static_assert(sizeof(T) <= sizeof(bits));
  T value;
  if constexpr (sizeof(T) == 4) {
    const uint32_t narrow = static_cast<uint32_t>(bits);
    std::memcpy(&value, &narrow, sizeof value);
  } else {
    std::memcpy(&value, &bits, sizeof value);
  }
  return value;
}

bool IsTextType(int type) { return type == MDB_TEXT || type == MDB_MEMO; }
bool IsIntegerType(int type) {
  return type == MDB_BYTE || type == MDB_INT || type == MDB_LONGINT || type == MDB_COMPLEX;
}
bool IsNumberType(int type) {
  return IsIntegerType(type) || type == MDB_BOOL || type == MDB_MONEY || type == MDB_FLOAT || type == MDB_DOUBLE ||
         type == MDB_DATETIME || type == MDB_NUMERIC;
}

// Bytes a fixed-size value of the type takes in a row; 0 for none.
size_t FixedWidth(int type) {
  switch (type) {
    case MDB_BYTE: return 1;
    case MDB_INT: return 2;
    case MDB_LONGINT:
    case MDB_COMPLEX:
    case MDB_FLOAT: return 4;
    case MDB_MONEY:
    case MDB_DOUBLE:
    case MDB_DATETIME: return 8;
    case MDB_REPID: return 16;
    case MDB_NUMERIC: return 17;
    default: return 0;
  }
}

struct RowLocation {
  uint32_t page;
  uint16_t row;
};

// One table of an open file: its libmdb definition, the rows found so far
// (in stored order) and the values read so far, per column, for a prefix of
// those rows. Rows found through an index stand apart from that order.
class JetTable {
 public:
  JetTable(MdbHandle* mdb, MdbTableDef* def, const std::string& path, JetPages& pages)
      : mdb_(mdb),
        def_(def),
        path_(path),
        pages_(pages),
        jet4_(mdb->f->jet_version != MDB_VER_JET3),
        values_(def->num_cols),
        texts_(def->num_cols) {
    // Jet 4 rows are taken apart here, Jet 3 ones by libmdb.
    if (jet4_) {
      std::vector<JetColumnLayout> layouts;
      for (size_t i = 0; i < column_count(); ++i) {
        const MdbColumn& col = column(i);
        layouts.push_back({static_cast<unsigned>(std::max(col.col_num, 0)), col.is_fixed != 0,
                           static_cast<size_t>(std::max(col.fixed_offset, 0)),
                           static_cast<size_t>(std::max(col.col_size, 0)), col.var_col_num});
      }
      format_.emplace(std::move(layouts));
    } else {
      fields_.resize(def->num_cols);
      mdb_fields_.resize(def->num_cols);
    }
  }
  ~JetTable() { mdb_free_tabledef(def_); }
  JetTable(const JetTable&) = delete;
  JetTable& operator=(const JetTable&) = delete;

  size_t column_count() const { return def_->num_cols; }
  const MdbColumn& column(size_t i) const { return *static_cast<MdbColumn*>(g_ptr_array_index(def_->columns, i)); }

  std::optional<size_t> FindColumn(std::string_view name) const {
    for (size_t i = 0; i < column_count(); ++i) {
      if (TextEqualsIgnoringCase(column(i).name, name)) return i;
    }
    return std::nullopt;
  }

  // Whether the table has a row number `index` (0-based), reading on as far
  // as needed to know.
  bool HasRow(size_t index) {
    while (rows_.size() <= index) {
      if (!FindNextRow()) return false;
    }
    return true;
  }

  // The row a unique index on the column gives for `value`, as a row handle
  // for Value(); nullopt when there is no such index or it has no answer.
  // The caller checks that the row holds the value.
  std::optional<size_t> FindThroughIndex(size_t column_index, int64_t value) {
    const MdbColumn& col = column(column_index);
    if (!jet4_ || col.col_type != MDB_LONGINT || value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    const uint32_t table_page = static_cast<uint32_t>(def_->entry->table_pg);
    if (!indexes_) {
      const unsigned char* tdef = pages_.Page(table_page);
      indexes_ = tdef ? ReadJet4UniqueIndexes(tdef, page_size()) : std::vector<JetIndexDefinition>();
    }
    for (const JetIndexDefinition& index : *indexes_) {
      if (index.column_number != static_cast<unsigned>(col.col_num)) continue;
      const std::optional<uint32_t> entry =
          FindJet4IndexEntry([this](uint32_t page) { return pages_.Page(page); }, page_size(), table_page,
                             index.first_page, Jet4LongIntegerKey(static_cast<int32_t>(value)));
      if (!entry) return std::nullopt;
      const RowLocation where{*entry >> 8, static_cast<uint16_t>(*entry & 0xFF)};
      const unsigned char* p = pages_.Page(where.page);
      if (!p || p[0] != MDB_PAGE_DATA || ReadU32(p + 4) != table_page) return std::nullopt;
      const std::optional<JetRow> row = FindJetRow(p, page_size(), row_count_offset(), where.row);
      if (!row || row->size == 0 || row->deleted) return std::nullopt;
      cracked_ = kNone;
      const int columns = CrackRow(p, *row);
      if (columns < 0) return std::nullopt;
      pinned_.push_back(where);
      cracked_ = kPinned | (pinned_.size() - 1);
      row_columns_ = columns;
      return cracked_;
    }
    return std::nullopt;
  }

  bool IsTextColumn(size_t column_index) const { return IsTextType(column(column_index).col_type); }

  // Only for a row HasRow() has confirmed or FindThroughIndex() gave. The
  // reference lasts until the next call.
  const Variant& Value(size_t index, size_t column_index) {
    if (IsTextColumn(column_index)) {
      const std::optional<std::string_view> text = Text(index, column_index);
      uncached_ = text ? Variant(std::string(*text)) : Variant::Null();
      return uncached_;
    }
    std::vector<Variant>& cached = values_[column_index];
    if (index < cached.size()) return cached[index];
    Crack(index);
    if (index != cached.size()) {
      uncached_ = Decode(column_index);
      return uncached_;
    }
    if (cached.empty()) cached.reserve(std::min<size_t>(def_->num_rows, kReserveLimit));
    cached.push_back(Decode(column_index));
    return cached.back();
  }

  // The value of a text column, nullopt for Null; like Value(), without a
  // copy. The text lasts until the next call.
  std::optional<std::string_view> Text(size_t index, size_t column_index) {
    TextCache& cached = texts_[column_index];
    if (index < cached.ends.size()) {
      if (cached.nulls[index]) return std::nullopt;
      const size_t from = index == 0 ? 0 : cached.ends[index - 1];
      return std::string_view(cached.text).substr(from, cached.ends[index] - from);
    }
    Crack(index);
    if (index != cached.ends.size()) {
      scratch_.clear();
      if (!AppendText(column_index, scratch_)) return std::nullopt;
      return std::string_view(scratch_);
    }
    if (cached.ends.empty()) {
      // Room for every row up front: growing by copying would touch (and
      // fault in) the text twice over, and room not yet used costs nothing.
      const size_t rows = std::min<size_t>(def_->num_rows, kReserveLimit);
      cached.text.reserve(rows * kReservedTextPerRow);
      cached.ends.reserve(rows);
      cached.nulls.reserve(rows);
    }
    const size_t from = cached.text.size();
    const bool present = AppendText(column_index, cached.text);
    cached.ends.push_back(cached.text.size());
    cached.nulls.push_back(!present);
    if (!present) return std::nullopt;
    return std::string_view(cached.text).substr(from);
  }

 private:
  [[noreturn]] void Corrupt() const { ThrowUnrecognized(path_); }

  size_t page_size() const { return pages_.page_size(); }
  size_t row_count_offset() const { return static_cast<size_t>(mdb_->fmt->row_count_offset); }

  // Valid until the next page is loaded.
  const unsigned char* LoadPage(uint32_t page) {
    const unsigned char* p = pages_.Page(page);
    if (!p) Corrupt();
    return p;
  }

  // The next data page of the table after scan_page_, following the usage
  // map, or every page in turn when the map cannot be read.
  bool NextDataPage() {
    for (;;) {
      const std::optional<uint32_t> found =
          def_->usage_map ? NextUsedPage(std::string_view(reinterpret_cast<const char*>(def_->usage_map), def_->map_sz),
                                         scan_page_, page_size(), [this](uint32_t page) { return pages_.Page(page); })
                          : std::nullopt;
      if (found == 0u) return false;
      uint32_t next;
      if (!found) {
        next = scan_page_ + 1;
        if (next >= pages_.page_count()) return false;
      } else {
        next = *found;
        // Going back would never end; past the end the file was cut short.
        if (next <= scan_page_ || next >= pages_.page_count()) Corrupt();
      }
      const unsigned char* p = LoadPage(next);
      scan_page_ = next;
      if (p[0] == MDB_PAGE_DATA && ReadU32(p + 4) == def_->entry->table_pg) return true;
    }
  }

  // Like libmdb's own reading, skips deleted rows and rows it cannot take
  // apart.
  bool FindNextRow() {
    while (!complete_) {
      if (!on_page_) {
        if (!NextDataPage()) {
          complete_ = true;
          break;
        }
        on_page_ = true;
        scan_row_ = 0;
      }
      const unsigned char* p = LoadPage(scan_page_);
      const size_t rows = JetRowCount(p, page_size(), row_count_offset());
      while (scan_row_ < rows) {
        const uint16_t row = static_cast<uint16_t>(scan_row_++);
        const std::optional<JetRow> found = FindJetRow(p, page_size(), row_count_offset(), row);
        if (!found || found->size == 0 || found->deleted) continue;
        cracked_ = kNone;
        const int columns = CrackRow(p, *found);
        if (columns < 0) continue;
        rows_.push_back({scan_page_, row});
        cracked_ = rows_.size() - 1;
        row_columns_ = columns;
        return true;
      }
      on_page_ = false;
    }
    return false;
  }

  // Takes a row of page `p` apart for Field(); the row's column count, or -1.
  int CrackRow(const unsigned char* p, const JetRow& row) {
    if (jet4_) {
      frame_ = format_->Frame(p, row);
      return frame_ ? static_cast<int>(frame_->columns) : -1;
    }
    // libmdb takes rows apart in its own page buffer.
    std::memcpy(mdb_->pg_buf, p, page_size());
    const QuietStderr quiet;
    const int columns = mdb_crack_row(def_, static_cast<int>(row.start), row.size, mdb_fields_.data());
    for (size_t i = 0; i < fields_.size(); ++i) {
      const MdbField& f = mdb_fields_[i];
      fields_[i] = JetField{f.start, f.siz, f.is_null != 0, f.value != nullptr};
    }
    return columns;
  }

  // A column of the row last taken apart, which lies on page `p`.
  JetField Field(const unsigned char* p, size_t column_index) const {
    return jet4_ ? format_->Field(p, *frame_, column_index) : fields_[column_index];
  }

  RowLocation Location(size_t index) const {
    return index & kPinned ? pinned_[index & ~kPinned] : rows_[index];
  }

  void Crack(size_t index) {
    if (cracked_ == index) return;
    cracked_ = kNone;
    const RowLocation where = Location(index);
    const unsigned char* p = LoadPage(where.page);
    const std::optional<JetRow> row = FindJetRow(p, page_size(), row_count_offset(), where.row);
    if (!row) Corrupt();
    const int columns = CrackRow(p, *row);
    if (columns < 0) Corrupt();
    cracked_ = index;
    row_columns_ = columns;
  }

  // The bytes of one row of a long-value page, checked to lie in the file;
  // valid until the next page is loaded.
  std::string_view LongValueRow(uint32_t page_row) {
    const uint32_t page = page_row >> 8;
    if (page == 0) Corrupt();
    const unsigned char* p = LoadPage(page);
    const std::optional<JetRow> row = FindJetRow(p, page_size(), row_count_offset(), page_row & 0xFF);
    if (!row) Corrupt();
    return std::string_view(reinterpret_cast<const char*>(p) + row->start, row->size);
  }

  // A memo or OLE value, kept in the row when short, else on one or a chain
  // of long-value pages. `p` points at the value's header in the row.
  std::string ReadLongValue(const unsigned char* p, size_t size) {
    if (size < kLongValueHeader) return std::string();
    const uint32_t header = ReadU32(p);
    const size_t length = header & kLongValueLengthMask;
    if (length > static_cast<uint64_t>(pages_.page_count()) * page_size()) Corrupt();
    if (header & kLongValueInline) {
      if (header & kLongValueSinglePage) Corrupt();
      return std::string(reinterpret_cast<const char*>(p) + kLongValueHeader, size - kLongValueHeader);
    }
    uint32_t page_row = ReadU32(p + 4);
    // From here on `p` is gone: other pages take its place.
    if (header & kLongValueSinglePage) {
      std::string_view data = LongValueRow(page_row);
      if (data.size() < length) Corrupt();
      return std::string(data.substr(0, length));
    }
    // Each piece starts with the page and row of the next one. The declared
    // length bounds the walk, so a looping chain still ends.
    std::string out;
    while (page_row != 0 && out.size() < length) {
      std::string_view piece = LongValueRow(page_row);
      if (piece.size() <= 4) break;
      page_row = ReadU32(reinterpret_cast<const unsigned char*>(piece.data()));
      out.append(piece.substr(4));
    }
    if (out.size() < length) Corrupt();
    out.resize(length);
    return out;
  }

  void AppendDecodedText(std::string_view bytes, std::string& out) {
    if (jet4_) {
      AppendJet4Text(bytes, out);
      return;
    }
    std::vector<char> text(bytes.size() * 4 + 1);
    const QuietStderr quiet;
    const int n = mdb_unicode2ascii(mdb_, bytes.data(), bytes.size(), text.data(), text.size());
    out.append(text.data(), static_cast<size_t>(std::max(n, 0)));
  }

  // Appends the value of a text or memo column of row cracked_; false for
  // Null.
  bool AppendText(size_t column_index, std::string& out) {
    const MdbColumn& col = column(column_index);
    const unsigned char* page = LoadPage(Location(cracked_).page);
    const JetField field = Field(page, column_index);
    if (col.col_num >= row_columns_ || field.is_null || !field.present) return false;
    if (field.start < 0 || field.size < 0 || static_cast<size_t>(field.start) + field.size > page_size()) Corrupt();
    const unsigned char* p = page + field.start;
    const size_t size = static_cast<size_t>(field.size);
    if (col.col_type == MDB_MEMO) {
      AppendDecodedText(ReadLongValue(p, size), out);
    } else {
      AppendDecodedText(std::string_view(reinterpret_cast<const char*>(p), size), out);
    }
    return true;
  }

  Variant Decode(size_t column_index) {
    const MdbColumn& col = column(column_index);
    const unsigned char* page = LoadPage(Location(cracked_).page);
    const JetField field = Field(page, column_index);
    const bool present = col.col_num < row_columns_;
    // Jet keeps a Yes/No value in the null mask itself: never Null.
    if (col.col_type == MDB_BOOL) return Variant::Boolean(present && !field.is_null);
    if (!present || field.is_null || !field.present) return Variant::Null();
    // Rows are checked against their own end, values here against the page.
    if (field.start < 0 || field.size < 0 || static_cast<size_t>(field.start) + field.size > page_size()) Corrupt();

    const unsigned char* p = page + field.start;
    const size_t size = static_cast<size_t>(field.size);
    const size_t width = FixedWidth(col.col_type);
    if (width > 0 && size < width) Corrupt();
    switch (col.col_type) {
      case MDB_BYTE:
        return Variant(static_cast<int64_t>(p[0]));
      case MDB_INT:
        return Variant(static_cast<int64_t>(static_cast<int16_t>(ReadU16(p))));
      case MDB_LONGINT:
      case MDB_COMPLEX:
        return Variant(static_cast<int64_t>(static_cast<int32_t>(ReadU32(p))));
      case MDB_MONEY:
        return Variant(static_cast<double>(static_cast<int64_t>(ReadU64(p))) / 10000.0);
      case MDB_FLOAT:
        return Variant(static_cast<double>(ReadAs<float>(ReadU32(p))));
      case MDB_DOUBLE:
      case MDB_DATETIME:
        return Variant(ReadAs<double>(ReadU64(p)));
      case MDB_NUMERIC: {
        // libmdb reads the value from its own page buffer.
        std::memcpy(mdb_->pg_buf, page, page_size());
        const QuietStderr quiet;
        char* text = mdb_numeric_to_string(mdb_, field.start, col.col_scale, col.col_prec);
        double value = 0;
        const std::string_view s = text ? text : "";
        const auto result = std::from_chars(s.data(), s.data() + s.size(), value);
        g_free(text);
        if (result.ec != std::errc()) Corrupt();
        return Variant(value);
      }
      case MDB_REPID: {
        char* text = mdb_uuid_to_string(page, field.start);
        std::string guid = text ? text : "";
        g_free(text);
        return Variant(std::move(guid));
      }
      case MDB_TEXT:
      case MDB_MEMO: {
        std::string text;
        AppendText(column_index, text);
        return Variant(std::move(text));
      }
      case MDB_OLE:
        return Variant(ReadLongValue(p, size));
      case MDB_BINARY:
        return Variant(std::string(reinterpret_cast<const char*>(p), size));
      default:
        Corrupt();
    }
  }

  static constexpr size_t kNone = static_cast<size_t>(-1);
  // Marks row handles of rows found through an index.
  static constexpr size_t kPinned = size_t{1} << (sizeof(size_t) * 8 - 2);
  // The row count a definition states is only a hint.
  static constexpr size_t kReserveLimit = 1 << 20;
  static constexpr size_t kReservedTextPerRow = 64;

  MdbHandle* mdb_;
  MdbTableDef* def_;
  const std::string& path_;
  JetPages& pages_;
  const bool jet4_;
  std::optional<Jet4RowFormat> format_;
  std::optional<std::vector<JetIndexDefinition>> indexes_;

  std::vector<RowLocation> rows_;
  std::vector<RowLocation> pinned_;
  bool complete_ = false;
  bool on_page_ = false;
  uint32_t scan_page_ = 0;
  size_t scan_row_ = 0;

  // Row cracked_ taken apart: its frame (Jet 4) or its fields (Jet 3).
  std::optional<Jet4RowFrame> frame_;
  std::vector<JetField> fields_;
  std::vector<MdbField> mdb_fields_;
  size_t cracked_ = kNone;
  int row_columns_ = 0;

  // Values read so far, per column, in row order: text columns as one run of
  // text, so that thousands of file names cost no allocation each.
  struct TextCache {
    std::string text;
    std::vector<size_t> ends;
    std::vector<bool> nulls;
  };
  std::vector<std::vector<Variant>> values_;
  std::vector<TextCache> texts_;
  Variant uncached_;
  std::string scratch_;
};

// An open database file: the libmdb handle, its catalog and the tables read.
class JetFile {
 public:
  static std::shared_ptr<JetFile> Open(const std::string& path, const std::string& host);

  ~JetFile() { Close(); }
  JetFile(const JetFile&) = delete;
  JetFile& operator=(const JetFile&) = delete;

  bool is_open() const { return mdb_ != nullptr; }

  void Close() {
    tables_.clear();
    if (mdb_) mdb_close(mdb_);
    mdb_ = nullptr;
    pages_.reset();
  }

  // nullptr when the file holds no table of that name.
  JetTable* FindTable(std::string_view name) {
    if (!mdb_->catalog) return nullptr;
    for (guint i = 0; i < mdb_->catalog->len; ++i) {
      auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb_->catalog, i));
      if (entry->object_type != MDB_TABLE || !TextEqualsIgnoringCase(entry->object_name, name)) continue;
      for (auto& [known, table] : tables_) {
        if (known == entry) return table.get();
      }
      tables_.emplace_back(entry, ReadTable(entry));
      return tables_.back().second.get();
    }
    return nullptr;
  }

 private:
  JetFile(std::string path, MdbHandle* mdb, std::unique_ptr<JetPages> pages)
      : path_(std::move(path)), mdb_(mdb), pages_(std::move(pages)) {}

  // A table definition libmdb can walk without running off its buffers.
  bool DefinitionLooksSane(unsigned long page) {
    if (page == 0 || page >= pages_->page_count()) return false;
    const unsigned char* p = pages_->Page(static_cast<uint32_t>(page));
    if (!p) return false;
    const MdbFormatConstants& fmt = *mdb_->fmt;
    const unsigned columns = ReadU16(p + fmt.tab_num_cols_offset);
    const unsigned variable_columns = ReadU16(p + fmt.tab_num_cols_offset - 2);
    const uint32_t indexes = ReadU32(p + fmt.tab_num_idxs_offset);
    const uint32_t real_indexes = ReadU32(p + fmt.tab_num_ridxs_offset);
    // Jet allows 255 columns and 32 indexes a table.
    return p[0] == MDB_PAGE_TABLE && columns >= 1 && columns <= 255 && variable_columns <= columns &&
           indexes <= 256 && real_indexes <= 256;
  }

  // libmdb reads a table's rows through its usage map without checking that
  // there is one; for the tables it reads itself (the catalog) there must be
  // a map of a kind it knows, long enough for its header.
  bool UsageMapLooksSane(unsigned long page) {
    const unsigned char* p = pages_->Page(static_cast<uint32_t>(page));
    if (!p) return false;
    const uint32_t page_row = ReadU32(p + mdb_->fmt->tab_usage_map_offset);
    const unsigned char* map_page = pages_->Page(page_row >> 8);
    if ((page_row >> 8) == 0 || !map_page) return false;
    const std::optional<JetRow> row =
        FindJetRow(map_page, pages_->page_size(), static_cast<size_t>(mdb_->fmt->row_count_offset), page_row & 0xFF);
    if (!row || row->size == 0) return false;
    const unsigned char kind = map_page[row->start];
    return (kind == 0 && row->size >= 5) || kind == 1;
  }

  std::unique_ptr<JetTable> ReadTable(MdbCatalogEntry* entry) {
    if (!DefinitionLooksSane(entry->table_pg)) ThrowUnrecognized(path_);
    const QuietStderr quiet;
    MdbTableDef* def = mdb_read_table(entry);
    if (!def) ThrowUnrecognized(path_);
    if (!mdb_read_columns(def) || def->columns->len != def->num_cols) {
      mdb_free_tabledef(def);
      ThrowUnrecognized(path_);
    }
    return std::make_unique<JetTable>(mdb_, def, path_, *pages_);
  }

  const std::string path_;
  MdbHandle* mdb_;
  std::unique_ptr<JetPages> pages_;
  std::vector<std::pair<MdbCatalogEntry*, std::unique_ptr<JetTable>>> tables_;
};

struct FileShape {
  size_t page_size;
  uint32_t page_count;
};

// The pages of a file that looks like a Jet 3 or Jet 4 database, judged by
// its header and size; nullopt for anything else.
std::optional<FileShape> InspectFile(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  unsigned char header[kVersionOffset + 1];
  if (pread(fd, header, sizeof header, 0) != static_cast<ssize_t>(sizeof header)) return std::nullopt;
  if (header[0] != 0 || header[1] != 1 || header[2] != 0 || header[3] != 0) return std::nullopt;
  if (std::memcmp(header + kSignatureOffset, kSignature, sizeof kSignature) != 0) return std::nullopt;
  size_t page_size = 0;
  if (header[kVersionOffset] == MDB_VER_JET3) {
    page_size = kJet3PageSize;
  } else if (header[kVersionOffset] == MDB_VER_JET4) {
    page_size = kJet4PageSize;
  } else {
    return std::nullopt;
  }
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  // Page numbers are 24 bits wide in row pointers.
  if (size % page_size != 0 || size / page_size < kMinimumPages || size / page_size > (1u << 24)) return std::nullopt;
  return FileShape{page_size, static_cast<uint32_t>(size / page_size)};
}

// Table and column names come through libmdb's converter, whose target the
// MDBICONV environment variable can change; Jet 4 names are UTF-16, so pin it
// to UTF-8. (Jet 3 names keep libmdb's code-page converter.)
void UseUtf8Names(MdbHandle* mdb) {
  if (mdb->f->jet_version == MDB_VER_JET3) return;
  const iconv_t utf8 = iconv_open("UTF-8", "UCS-2LE");
  if (utf8 == reinterpret_cast<iconv_t>(-1)) return;
  if (mdb->iconv_in != reinterpret_cast<iconv_t>(-1)) iconv_close(mdb->iconv_in);
  mdb->iconv_in = utf8;
}

std::shared_ptr<JetFile> JetFile::Open(const std::string& path, const std::string& host) {
  struct stat st;
  if (stat(host.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) ThrowCouldNotFind(path);
    ThrowUnrecognized(path);
  }
  if (S_ISDIR(st.st_mode)) ThrowCouldNotFind(path);
  // Non-blocking so that a FIFO in place of the file cannot stall the open.
  const int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT) ThrowCouldNotFind(path);
    ThrowUnrecognized(path);
  }
  const std::optional<FileShape> shape = InspectFile(fd);
  if (!shape) {
    close(fd);
    ThrowUnrecognized(path);
  }
  auto pages = std::make_unique<JetPages>(fd, shape->page_size, shape->page_count);

  // libmdb opens the very file inspected above, even should the path be
  // pointed elsewhere meanwhile.
  const std::string same_file = "/proc/self/fd/" + std::to_string(fd);
  const QuietStderr quiet;
  MdbHandle* mdb = mdb_open(access(same_file.c_str(), R_OK) == 0 ? same_file.c_str() : host.c_str(), MDB_NOFLAGS);
  if (!mdb) ThrowUnrecognized(path);
  UseUtf8Names(mdb);
  std::shared_ptr<JetFile> file(new JetFile(path, mdb, std::move(pages)));
  // libmdb reads the catalog through the definition on page 2 unchecked.
  if (!file->DefinitionLooksSane(2) || !file->UsageMapLooksSane(2)) ThrowUnrecognized(path);
  if (!mdb_read_catalog(mdb, MDB_TABLE) || mdb->num_catalog == 0) ThrowUnrecognized(path);
  return file;
}

// The condition of a query, with its literal checked against the column.
struct Filter {
  size_t column = 0;
  SqlOperator op = SqlOperator::kEquals;
  SqlLiteral literal;
  std::optional<LikePattern> pattern;

  bool AcceptsText(std::optional<std::string_view> text) const {
    if (!text) return false;
    if (op == SqlOperator::kLike) return pattern->Matches(*text);
    return literal.is_text && TextEqualsIgnoringCase(*text, literal.text);
  }

  bool Accepts(const Variant& v) const {
    if (op == SqlOperator::kLike) {
      if (v.IsText()) return pattern->Matches(v.AsText());
      if (v.IsInteger()) return pattern->Matches(std::to_string(v.AsInteger()));
      return false;
    }
    if (literal.is_text) return v.IsText() && TextEqualsIgnoringCase(v.AsText(), literal.text);
    if (v.IsInteger()) return v.AsInteger() == literal.number;
    if (v.IsDouble()) return v.AsDouble() == static_cast<double>(literal.number);
    if (v.IsBoolean()) return v.AsBoolean() == literal.number;
    return false;
  }
};

class JetRecordset : public Recordset {
 public:
  JetRecordset(std::shared_ptr<JetFile> file, JetTable* table, std::vector<size_t> columns,
               std::optional<Filter> filter)
      : file_(std::move(file)), table_(table), columns_(std::move(columns)), filter_(std::move(filter)) {
    first_ = FindThroughIndex();
    if (!first_) first_ = FindMatch(0);
    current_ = first_.value_or(0);
  }

  bool Eof() const override {
    CheckOpen();
    return !first_;
  }

  void MoveFirst() override {
    CheckOpen();
    if (!first_) throw platform::RuntimeError(kErrNoCurrentRecord, "No current record.");
    current_ = *first_;
  }

  Variant Field(const std::string& name) const override {
    CheckOpen();
    for (size_t column : columns_) {
      if (!TextEqualsIgnoringCase(table_->column(column).name, name)) continue;
      if (!first_) throw platform::RuntimeError(kErrNoCurrentRecord, "No current record.");
      return table_->Value(current_, column);
    }
    throw platform::RuntimeError(platform::kErrItemNotFound, "Item not found in this collection.");
  }

  void Close() override { file_.reset(); }

 private:
  void CheckOpen() const {
    if (!file_ || !file_->is_open()) ThrowClosed();
  }

  // A whole number sought in a uniquely indexed column has at most one row,
  // which the index finds without a scan. Only a row that holds the number
  // counts; any other answer leaves the search to the scan.
  std::optional<size_t> FindThroughIndex() {
    if (!filter_ || filter_->op != SqlOperator::kEquals || filter_->literal.is_text) return std::nullopt;
    const std::optional<size_t> row = table_->FindThroughIndex(filter_->column, filter_->literal.number);
    if (!row || !filter_->Accepts(table_->Value(*row, filter_->column))) return std::nullopt;
    return row;
  }

  std::optional<size_t> FindMatch(size_t from) {
    const bool text = filter_ && table_->IsTextColumn(filter_->column);
    for (size_t i = from; table_->HasRow(i); ++i) {
      if (!filter_) return i;
      if (text ? filter_->AcceptsText(table_->Text(i, filter_->column))
               : filter_->Accepts(table_->Value(i, filter_->column))) {
        return i;
      }
    }
    return std::nullopt;
  }

  std::shared_ptr<JetFile> file_;
  JetTable* table_;  // owned by file_
  std::vector<size_t> columns_;
  std::optional<Filter> filter_;
  std::optional<size_t> first_;
  size_t current_ = 0;
};

bool HasSpace(std::string_view s) {
  for (char c : s) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') return true;
  }
  return false;
}

[[noreturn]] void ThrowTableNotFound(const std::string& name) {
  throw platform::RuntimeError(platform::kErrCannotFindTable,
                               "Cannot find the input table or query '" + name +
                                   "'. Make sure it exists and that its name is spelled correctly.");
}

// The filter of a WHERE clause, refused where the engine would refuse it.
Filter MakeFilter(const JetTable& table, size_t column, const SqlCondition& condition) {
  Filter filter;
  filter.column = column;
  filter.op = condition.op;
  filter.literal = condition.value;
  const int type = table.column(column).col_type;
  bool fits;
  if (condition.op == SqlOperator::kLike) {
    fits = IsTextType(type) || IsIntegerType(type);
    const std::string pattern =
        condition.value.is_text ? condition.value.text : std::to_string(condition.value.number);
    filter.pattern = LikePattern::Compile(pattern);
    if (!filter.pattern) throw platform::RuntimeError(kErrInvalidPattern, "Invalid pattern string '" + pattern + "'.");
  } else {
    fits = condition.value.is_text ? IsTextType(type) : IsNumberType(type);
  }
  if (!fits) throw platform::RuntimeError(kErrCriteriaTypeMismatch, "Data type mismatch in criteria expression.");
  return filter;
}

class JetDatabase : public Database {
 public:
  explicit JetDatabase(std::shared_ptr<JetFile> file) : file_(std::move(file)) {}
  ~JetDatabase() override { Close(); }

  std::unique_ptr<Recordset> OpenRecordset(const std::string& source, int type) override {
    if (!file_->is_open()) ThrowClosed();
    // dbOpenTable, dbOpenDynaset, dbOpenSnapshot, dbOpenForwardOnly,
    // dbOpenDynamic: all read the same here.
    if (type != 1 && type != 2 && type != kOpenSnapshot && type != 8 && type != 16) {
      throw platform::RuntimeError(kErrInvalidArgument, "Invalid argument.");
    }
    SqlQuery query;
    if (!HasSpace(source) || file_->FindTable(source)) {
      query.table = source;
    } else {
      query = ParseSqlQuery(source);
    }
    JetTable* table = file_->FindTable(query.table);
    if (!table) ThrowTableNotFound(query.table);

    std::vector<size_t> columns;
    std::vector<std::string> unknown;
    auto resolve = [&](const std::string& name) -> std::optional<size_t> {
      std::optional<size_t> found = table->FindColumn(name);
      if (!found) {
        bool seen = false;
        for (const std::string& u : unknown) seen = seen || TextEqualsIgnoringCase(u, name);
        if (!seen) unknown.push_back(name);
      }
      return found;
    };
    if (query.columns.empty()) {
      for (size_t i = 0; i < table->column_count(); ++i) columns.push_back(i);
    }
    for (const std::string& name : query.columns) {
      if (std::optional<size_t> found = resolve(name)) columns.push_back(*found);
    }
    std::optional<size_t> where_column;
    if (query.where) where_column = resolve(query.where->column);
    // Jet takes every unknown name for a parameter the caller did not supply.
    if (!unknown.empty()) {
      throw platform::RuntimeError(kErrTooFewParameters,
                                   "Too few parameters. Expected " + std::to_string(unknown.size()) + ".");
    }
    std::optional<Filter> filter;
    if (query.where) filter = MakeFilter(*table, *where_column, *query.where);
    return std::make_unique<JetRecordset>(file_, table, std::move(columns), std::move(filter));
  }

  void Close() override { file_->Close(); }

 private:
  std::shared_ptr<JetFile> file_;
};

}  // namespace

std::unique_ptr<Database> JetDatabaseEngine::OpenDatabase(const std::string& path) {
  const std::optional<std::string> host = platform::ToHostPath(path);
  if (!host) ThrowCouldNotFind(path);
  return std::make_unique<JetDatabase>(JetFile::Open(path, *host));
}

}  // namespace launcher
