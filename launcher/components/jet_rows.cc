// Row directories and Jet 4 row frames; see jet_rows.h.
#include "launcher/components/jet_rows.h"

#include <algorithm>
#include <utility>

namespace launcher {

namespace {

constexpr unsigned kRowOffsetMask = 0x1FFF;
constexpr unsigned kRowDeleted = 0x4000;

// Low byte first. There is no bounds check here, so callers must know that both bytes lie on the
// page.
size_t ReadU16(const unsigned char* p) { return static_cast<size_t>(p[0] | (p[1] << 8)); }

}  // namespace

size_t JetRowCount(const unsigned char* page, size_t page_size, size_t row_count_offset) {
  if (row_count_offset + 2 > page_size) return 0;
  // The cap keeps a damaged count from sending directory reads past the page. With a 4096-byte
  // page and the count at 12, at most (4096 - 14) / 2 = 2041 entries fit, so a claimed 65535
  // becomes 2041.
  const size_t capacity = (page_size - row_count_offset - 2) / 2;
  const size_t rows = ReadU16(page + row_count_offset);
  return rows < capacity ? rows : capacity;
}

std::optional<JetRow> FindJetRow(const unsigned char* page, size_t page_size, size_t row_count_offset, size_t row) {
  if (row >= JetRowCount(page, page_size, row_count_offset)) return std::nullopt;
  const size_t entry = ReadU16(page + row_count_offset + 2 + row * 2);
  const size_t start = entry & kRowOffsetMask;
  // A row ends where the one stored before it begins.
  const size_t end = row == 0 ? page_size : ReadU16(page + row_count_offset + row * 2) & kRowOffsetMask;
  // Rows fill the page from its end downwards. In a 4096-byte page with entries 4000 and 3900, row
  // 0 is bytes 4000 to 4096 and row 1 is 3900 to 4000. Entries out of that order would make the
  // size wrap, so they are refused.
  if (start >= page_size || end > page_size || start > end) return std::nullopt;
  return JetRow{start, end - start, (entry & kRowDeleted) != 0};
}

Jet4RowFormat::Jet4RowFormat(std::vector<JetColumnLayout> columns) : columns_(std::move(columns)) {
  size_t furthest = 0;
  fixed_end_.push_back(0);
  for (const JetColumnLayout& col : columns_) {
    // The number of fixed columns seen so far. Variable columns get a filler 0, which Field does
    // not read.
    fixed_rank_.push_back(col.fixed ? fixed_end_.size() - 1 : 0);
    if (col.fixed) {
      // The 2 is the column count at the row's start. Taking the maximum matters when columns are
      // not defined in storage order: ends of 8 and then 6 are kept as 8 and 8.
      furthest = std::max(furthest, 2 + col.fixed_offset + col.fixed_size);
      fixed_end_.push_back(furthest);
    } else {
      variable_numbers_.push_back(col.variable_number);
    }
  }
}

// The table runs backwards: with offsets_end at 200, offset 0 is at 198 and offset 1 at 196. `i`
// may be at most variable_count, the range Frame has checked.
size_t Jet4RowFormat::Offset(const unsigned char* page, const Jet4RowFrame& frame, size_t i) const {
  return ReadU16(page + frame.offsets_end - 2 - 2 * i);
}

std::optional<Jet4RowFrame> Jet4RowFormat::Frame(const unsigned char* page, const JetRow& row) const {
  Jet4RowFrame f;
  f.row = row;
  if (row.size < 2) return std::nullopt;
  const size_t row_end = row.start + row.size;
  f.columns = ReadU16(page + row.start);
  f.mask_size = (f.columns + 7) / 8;
  if (2 + f.mask_size > row.size) return std::nullopt;
  f.mask_start = row_end - f.mask_size;
  f.offsets_end = f.mask_start;
  if (!variable_numbers_.empty()) {
    // Makes room for the variable count, and keeps the subtraction in the offset table's check
    // from going below zero.
    if (2 + f.mask_size + 2 > row.size) return std::nullopt;
    f.variable_count = ReadU16(page + f.offsets_end - 2);
    f.offsets_end -= 2;
    // variable_count + 1 offsets, the end of the last value included.
    if ((f.variable_count + 1) * 2 > f.offsets_end - row.start - 2) return std::nullopt;
  }
  // Otherwise the subtraction below would wrap. Field relies on this too.
  if (f.variable_count > f.columns) return std::nullopt;
  // A row may hold fewer columns than the table defines, so only the fixed columns it does hold
  // must fit.
  const size_t fixed_count = std::min(f.columns - f.variable_count, fixed_end_.size() - 1);
  if (fixed_end_[fixed_count] > row.size) return std::nullopt;
  for (unsigned v : variable_numbers_) {
    if (v < f.variable_count && Offset(page, f, v + 1) > row.size) return std::nullopt;
  }
  return f;
}

JetField Jet4RowFormat::Field(const unsigned char* page, const Jet4RowFrame& frame, size_t column) const {
  const JetColumnLayout& col = columns_[column];
  JetField f;
  if (col.fixed) {
    if (fixed_rank_[column] >= frame.columns - frame.variable_count) return f;
    f.start = static_cast<int>(frame.row.start + 2 + col.fixed_offset);
    f.size = static_cast<int>(col.fixed_size);
  } else {
    if (col.variable_number >= frame.variable_count) return f;
    const size_t from = Offset(page, frame, col.variable_number);
    f.start = static_cast<int>(frame.row.start + from);
    // Subtracted as signed numbers, so offsets 40 and then 30 give -10 and not a huge size.
    f.size = static_cast<int>(Offset(page, frame, col.variable_number + 1)) - static_cast<int>(from);
  }
  f.present = true;
  const size_t byte = col.number / 8;
  // A set bit means the column has a value. Column number 10 is bit 2 of byte 1; a number beyond
  // the mask counts as null.
  f.is_null = byte >= frame.mask_size || !(page[frame.mask_start + byte] & (1u << (col.number % 8)));
  return f;
}

}  // namespace launcher
