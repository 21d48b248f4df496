// The Jet database engine: files, tables, recordsets and queries; see
// jet_database_engine.h.
#include "launcher/components/jet/jet_database_engine.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "launcher/components/jet/jet_file.h"
#include "launcher/components/jet/jet_format.h"
#include "launcher/components/jet/jet_table.h"
#include "launcher/components/jet/like_pattern.h"
#include "launcher/components/jet/sql_query.h"
#include "launcher/components/jet/text_compare.h"
#include "launcher/runtime_error.h"
#include "platform/host_path.h"

namespace launcher {

namespace {

// Ends both recordset and database calls once the shared file is closed. The tests expect number
// 3420 for it.
[[noreturn]] void ThrowClosed() { throw RuntimeError(kErrObjectClosed); }

bool IsTextType(int type) { return type == kJetText || type == kJetMemo; }
// Kept apart from the other number types because MakeFilter lets LIKE run on these, matching their
// decimal digits, and refuses it on booleans, doubles or dates.
bool IsIntegerType(int type) {
  return type == kJetByte || type == kJetInteger || type == kJetLong || type == kJetComplex;
}
bool IsNumberType(int type) {
  return IsIntegerType(type) || type == kJetBoolean || type == kJetCurrency || type == kJetSingle ||
         type == kJetDouble || type == kJetDateTime || type == kJetNumeric;
}

// For texts of the same length.
bool EqualsAsciiIgnoringCase(std::string_view a, std::string_view b) {
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

bool IsAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// The condition of a query, with its literal checked against the column.
struct Filter {
  // Index into the table's columns, not into the SELECT list, so a query may filter on a column it
  // doesn't return.
  size_t column = 0;
  SqlOperator op = SqlOperator::kEquals;
  SqlLiteral literal;
  // Set for LIKE only. Other operators leave it empty, so it may be read only where `op` is kLike.
  std::optional<LikePattern> pattern;
  // A text literal of ASCII only. A character of a text equal to it takes at
  // least the one byte its own takes, and more only when it is no ASCII
  // ("I" equals the two-byte "ı"): a shorter text differs, one as long is
  // ASCII, and a longer one of ASCII only differs too.
  bool ascii_literal = false;

  // Tests a text without building a Variant. A row with no text is refused by both operators, so
  // `= ""` finds empty texts and not missing ones.
  bool AcceptsText(std::optional<std::string_view> text) const {
    if (!text) return false;
    if (op == SqlOperator::kLike) return pattern->MayMatch(*text) && pattern->Matches(*text);
    if (ascii_literal) {
      // With the literal "DUP.AD" (6 bytes), "Dup.adf" (7 bytes, ASCII) is refused without a full
      // comparison, while "ı.ad" (5 bytes) against "I.AD" (4 bytes) falls through to it.
      if (text->size() < literal.text.size()) return false;
      if (text->size() == literal.text.size()) return EqualsAsciiIgnoringCase(*text, literal.text);
      if (IsAscii(*text)) return false;
    }
    return literal.is_text && TextEqualsIgnoringCase(*text, literal.text);
  }

  // Used for columns that aren't text and to check a row the index found. The value's own type
  // picks the comparison, and a value of no listed type, such as Null, matches nothing.
  bool Accepts(const Variant& v) const {
    if (op == SqlOperator::kLike) {
      if (v.IsText()) return pattern->Matches(v.AsText());
      if (v.IsInteger()) return pattern->Matches(std::to_string(v.AsInteger()));
      return false;
    }
    if (literal.is_text) return v.IsText() && TextEqualsIgnoringCase(v.AsText(), literal.text);
    if (v.IsInteger()) return v.AsInteger() == literal.number;
    if (v.IsDouble()) return v.AsDouble() == static_cast<double>(literal.number);
    if (v.IsSingle()) return v.AsSingle() == static_cast<double>(literal.number);
    if (v.IsDate()) return v.AsDate() == static_cast<double>(literal.number);
    // A true value compares as -1 here, so `V_TrueDriveEmu = -1` finds a row and `= 1` finds none.
    if (v.IsBoolean()) return v.AsBoolean() == literal.number;
    return false;
  }
};

class JetRecordset : public Recordset {
 public:
  JetRecordset(std::shared_ptr<JetFile> file, JetTable* table, std::vector<size_t> columns,
               std::optional<Filter> filter)
      : file_(std::move(file)), table_(table), columns_(std::move(columns)), filter_(std::move(filter)) {
    // The first row is sought while opening, so errors in reading it surface from OpenRecordset.
    // When there is none, `current_` is 0 but means nothing, and the methods test `first_` before
    // using it.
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
    if (!first_) throw RuntimeError(kErrNoCurrentRecord);
    current_ = *first_;
  }

  Variant Field(const std::string& name) const override {
    CheckOpen();
    // The name is checked before the row: on an empty recordset an unselected column raises "item
    // not found" and a selected one "no current record".
    for (size_t column : columns_) {
      if (!TextEqualsIgnoringCase(table_->column(column).name, name)) continue;
      if (!first_) throw RuntimeError(kErrNoCurrentRecord);
      return table_->Value(current_, column);
    }
    throw RuntimeError(kErrItemNotFound);
  }

  // Gives up this recordset's share only. The database and its other recordsets go on working.
  void Close() override { file_.reset(); }

 private:
  void CheckOpen() const {
    // Two ways to be closed: this recordset dropped its share, or the database closed the file
    // under it. `table_` must not be used in either case.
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
    // Text columns are scanned inside the table, which hands each text over as a view. Other
    // columns go through Value row by row.
    if (filter_ && table_->IsTextColumn(filter_->column)) {
      const Filter& filter = *filter_;
      return table_->FindText(from, filter.column,
                              [&filter](std::optional<std::string_view> text) { return filter.AcceptsText(text); });
    }
    // Without a filter, row `from` itself is the answer if it exists, so opening a plain table
    // looks at row 0 only.
    for (size_t i = from; table_->HasRow(i); ++i) {
      if (!filter_ || filter_->Accepts(table_->Value(i, filter_->column))) return i;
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
  throw RuntimeError(kErrCannotFindTable, name);
}

// The filter of a WHERE clause, refused where the engine would refuse it.
Filter MakeFilter(const JetTable& table, size_t column, const SqlCondition& condition) {
  Filter filter;
  filter.column = column;
  filter.op = condition.op;
  filter.literal = condition.value;
  const int type = table.column(column).type;
  bool fits;
  if (condition.op == SqlOperator::kLike) {
    // Boolean columns are left out: `FA LIKE "-1"` is a type mismatch, while `GA_Id LIKE "1#"`
    // works.
    fits = IsTextType(type) || IsIntegerType(type);
    const std::string pattern =
        condition.value.is_text ? condition.value.text : std::to_string(condition.value.number);
    // Compiled before `fits` is tested, so a malformed pattern is reported as such even on a
    // column that LIKE can't take.
    filter.pattern = LikePattern::Compile(pattern);
    if (!filter.pattern) throw RuntimeError(kErrInvalidPattern, pattern);
  } else {
    fits = condition.value.is_text ? IsTextType(type) : IsNumberType(type);
    filter.ascii_literal = condition.value.is_text && IsAscii(condition.value.text);
  }
  if (!fits) throw RuntimeError(kErrCriteriaTypeMismatch);
  return filter;
}

class JetDatabase : public Database {
 public:
  explicit JetDatabase(std::shared_ptr<JetFile> file) : file_(std::move(file)) {}
  // Closing here makes a recordset that outlives its database raise "closed" instead of reading
  // on, though it still shares the file object.
  ~JetDatabase() override { Close(); }

  std::unique_ptr<Recordset> OpenRecordset(const std::string& source, int type) override {
    if (!file_->is_open()) ThrowClosed();
    // dbOpenTable, dbOpenDynaset, dbOpenSnapshot, dbOpenForwardOnly,
    // dbOpenDynamic: all read the same here.
    if (type != 1 && type != 2 && type != kOpenSnapshot && type != 8 && type != 16) {
      throw RuntimeError(kErrInvalidArgument);
    }
    SqlQuery query;
    // A source with spaces is tried as a table name first, so such tables open by name. An empty
    // source has no space and ends as "table not found" rather than a syntax error.
    if (!HasSpace(source) || file_->FindTable(source)) {
      query.table = source;
    } else {
      query = ParseSqlQuery(source);
    }
    JetTable* table = file_->FindTable(query.table);
    if (!table) ThrowTableNotFound(query.table);

    std::vector<size_t> columns;
    std::vector<std::string> unknown;
    // Gathers unknown names, each once ignoring case: `SELECT Nope, GA_Id, nope, Nada ... WHERE
    // Nope = 1` counts 2.
    auto resolve = [&](const std::string& name) -> std::optional<size_t> {
      std::optional<size_t> found = table->FindColumn(name);
      if (!found) {
        bool seen = false;
        for (const std::string& u : unknown) seen = seen || TextEqualsIgnoringCase(u, name);
        if (!seen) unknown.push_back(name);
      }
      return found;
    };
    // A plain table name leaves the list empty, which makes all columns readable through Field.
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
      throw RuntimeError(kErrTooFewParameters, std::to_string(unknown.size()));
    }
    std::optional<Filter> filter;
    // `where_column` has a value here, because an unknown name in the condition has already raised
    // an error above.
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
  // A path that maps to no host path is reported like a missing file, under the name the caller
  // gave.
  if (!host) throw RuntimeError(kErrCouldNotFindFile, path);
  return std::make_unique<JetDatabase>(JetFile::Open(path, *host));
}

}  // namespace launcher
