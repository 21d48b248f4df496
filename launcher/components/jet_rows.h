// Rows of Jet data pages: the row directory of a page and, for Jet 4, where
// each column's value lies in a row. The same reading libmdb does, checked
// against the page's bounds, without allocating, and only for the columns
// asked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace launcher {

// Where a row lies on its page.
struct JetRow {
  size_t start = 0;
  size_t size = 0;
  bool deleted = false;
};

// The rows a data page claims, capped at what its directory can hold.
size_t JetRowCount(const unsigned char* page, size_t page_size, size_t row_count_offset);

// Row `row` of a page; nullopt when its directory entry points outside the page.
std::optional<JetRow> FindJetRow(const unsigned char* page, size_t page_size, size_t row_count_offset, size_t row);

// A column as the table definition lays it out.
struct JetColumnLayout {
  unsigned number = 0;  // bit in the null mask
  bool fixed = false;
  size_t fixed_offset = 0;
  size_t fixed_size = 0;
  unsigned variable_number = 0;
};

// A column's value in one row. `start` and `size` are page offsets as the row
// states them; a damaged row may give a negative size, which the reader of
// the value must refuse.
struct JetField {
  int start = 0;
  int size = 0;
  bool is_null = true;
  bool present = false;  // the row holds the column at all
};

// How a Jet 4 row is framed: column count first; null mask last, and before
// it the variable columns' count and their offsets, the last offset first.
struct Jet4RowFrame {
  JetRow row;
  size_t columns = 0;
  size_t mask_start = 0;
  size_t mask_size = 0;
  size_t variable_count = 0;
  size_t offsets_end = 0;  // just past the offset table
};

// The rows of one Jet 4 table. Columns are found in a row on demand; which
// rows can be taken apart at all is decided as libmdb decides it: every
// column the table defines must end within the row.
class Jet4RowFormat {
 public:
  explicit Jet4RowFormat(std::vector<JetColumnLayout> columns);

  // nullopt for a row that cannot be taken apart.
  std::optional<Jet4RowFrame> Frame(const unsigned char* page, const JetRow& row) const;

  JetField Field(const unsigned char* page, const Jet4RowFrame& frame, size_t column) const;

 private:
  size_t Offset(const unsigned char* page, const Jet4RowFrame& frame, size_t i) const;

  std::vector<JetColumnLayout> columns_;
  // Per column: its place among the fixed columns, in definition order.
  std::vector<size_t> fixed_rank_;
  // The furthest end, from the row's start, of the first k fixed columns.
  std::vector<size_t> fixed_end_;
  std::vector<unsigned> variable_numbers_;
};

}  // namespace launcher
