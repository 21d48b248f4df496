// Rows of Jet data pages: the row directory of a page and where each column's
// value lies in a row (Jet 3 and Jet 4), checked against the page's bounds,
// without allocating, and only for the columns asked for.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace launcher {

// Where a row lies on its page. An overflow row holds only the page and row
// (page << 8 | row) its data moved to.
struct JetRow {
  size_t start = 0;
  size_t size = 0;
  bool deleted = false;
  bool overflow = false;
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

// How a row is framed: column count first; null mask last, and before it the
// variable columns' count and their offsets, the last offset first (Jet 3
// keeps one byte an offset, plus a table of the columns where each further
// 256 bytes begin).
struct JetRowFrame {
  JetRow row;
  size_t columns = 0;
  size_t mask_start = 0;
  size_t mask_size = 0;
  size_t variable_count = 0;
  size_t offsets_end = 0;  // Jet 4: just past the offset table; Jet 3: the first offset
  size_t jumps = 0;        // Jet 3: the 256-byte steps taken, and where
  std::array<unsigned char, 8> jump_at{};
};

// The rows of one table. Columns are found in a row on demand; a row can be
// taken apart only when every column the table defines ends within it.
// Rows have a variable part when a column needs one or when the table states
// one (its variable columns may all be deleted).
class JetRowFormat {
 public:
  explicit JetRowFormat(std::vector<JetColumnLayout> columns, bool jet3 = false, bool variable_part = false);

  // nullopt for a row that cannot be taken apart.
  std::optional<JetRowFrame> Frame(const unsigned char* page, const JetRow& row) const;

  JetField Field(const unsigned char* page, const JetRowFrame& frame, size_t column) const;

 private:
  size_t Offset(const unsigned char* page, const JetRowFrame& frame, size_t i) const;
  bool FrameJet3(const unsigned char* page, JetRowFrame& f) const;
  bool FrameJet4(const unsigned char* page, JetRowFrame& f) const;

  std::vector<JetColumnLayout> columns_;
  bool jet3_;
  size_t count_size_;
  // Per column: its place among the fixed columns, in definition order.
  std::vector<size_t> fixed_rank_;
  // The furthest end, from the row's start, of the first k fixed columns.
  std::vector<size_t> fixed_end_;
  std::vector<unsigned> variable_numbers_;
  bool variable_part_;
};

}  // namespace launcher
