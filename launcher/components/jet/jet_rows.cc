// Row directories and row frames; see jet_rows.h.
#include "launcher/components/jet/jet_rows.h"

#include <algorithm>
#include <utility>

namespace launcher {

namespace {

// Locates rows through a data page's directory, then fields within a row, as positions in the page
// without copying bytes. FindJetRow gives a row's extent, Frame checks that extent against the
// column layouts, and Field relies on the counts and offsets Frame worked out, so both must see
// the same page bytes.
constexpr unsigned kRowOffsetMask = 0x1FFF;
constexpr unsigned kRowOverflow = 0x4000;
constexpr unsigned kRowDeleted = 0x8000;

size_t ReadU16(const unsigned char* p) { return static_cast<size_t>(p[0] | (p[1] << 8)); }

}  // namespace

size_t JetRowCount(const unsigned char* page, size_t page_size, size_t row_count_offset) {
  if (row_count_offset + 2 > page_size) return 0;
  // Caps a damaged count at the two-byte entries that fit: 4096-byte pages with the count at 12
  // hold at most 2041.
  const size_t capacity = (page_size - row_count_offset - 2) / 2;
  const size_t rows = ReadU16(page + row_count_offset);
  return rows < capacity ? rows : capacity;
}

std::optional<JetRow> FindJetRow(const unsigned char* page, size_t page_size, size_t row_count_offset, size_t row) {
  if (row >= JetRowCount(page, page_size, row_count_offset)) return std::nullopt;
  // Flags share the entry with the offset, so the neighbour's entry needs masking too. Entries
  // 0x0FC0 and 0x8F80 put row 1 at 3968 to 4032: 64 bytes, marked deleted but still returned.
  const size_t entry = ReadU16(page + row_count_offset + 2 + row * 2);
  const size_t start = entry & kRowOffsetMask;
  // A row ends where the one stored before it begins.
  const size_t end = row == 0 ? page_size : ReadU16(page + row_count_offset + row * 2) & kRowOffsetMask;
  if (start >= page_size || end > page_size || start > end) return std::nullopt;
  return JetRow{start, end - start, (entry & kRowDeleted) != 0, (entry & kRowOverflow) != 0};
}

JetRowFormat::JetRowFormat(std::vector<JetColumnLayout> columns, bool jet3, bool variable_part)
    : columns_(std::move(columns)), jet3_(jet3), count_size_(jet3 ? 1 : 2) {
  // A running maximum, as columns need not come in offset order. Jet 4 columns of 4 bytes at
  // offsets 0 and 4 give fixed_end_ {0, 6, 10}, the row's count included.
  size_t furthest = 0;
  fixed_end_.push_back(0);
  for (const JetColumnLayout& col : columns_) {
    fixed_rank_.push_back(col.fixed ? fixed_end_.size() - 1 : 0);
    if (col.fixed) {
      furthest = std::max(furthest, count_size_ + col.fixed_offset + col.fixed_size);
      fixed_end_.push_back(furthest);
    } else {
      variable_numbers_.push_back(col.variable_number);
    }
  }
  variable_part_ = variable_part || !variable_numbers_.empty();
}

size_t JetRowFormat::Offset(const unsigned char* page, const JetRowFrame& frame, size_t i) const {
  // Offsets run backwards from the row's end, so a higher index lies at a lower address.
  if (!jet3_) return ReadU16(page + frame.offsets_end - 2 - 2 * i);
  size_t steps = 0;
  while (steps < frame.jumps && frame.jump_at[steps] <= i) ++steps;
  return page[frame.offsets_end - i] + 256 * steps;
}

bool JetRowFormat::FrameJet4(const unsigned char* page, JetRowFrame& f) const {
  const JetRow& row = f.row;
  if (variable_part_) {
    // Room for the column count, the null mask and the variable count, before the latter is read.
    if (2 + f.mask_size + 2 > row.size) return false;
    f.variable_count = ReadU16(page + f.offsets_end - 2);
    f.offsets_end -= 2;
    // variable_count + 1 offsets, the end of the last value included.
    if ((f.variable_count + 1) * 2 > f.offsets_end - row.start - 2) return false;
  }
  return true;
}

bool JetRowFormat::FrameJet3(const unsigned char* page, JetRowFrame& f) const {
  const JetRow& row = f.row;
  if (!variable_part_) return true;
  if (1 + f.mask_size + 1 > row.size) return false;
  f.variable_count = page[f.mask_start - 1];
  // One jump entry for each further 256 bytes of the row; the last may be a
  // dummy that the offsets never reach.
  size_t jumps = (row.size - 1) / 256;
  if (1 + f.mask_size + 1 + jumps + f.variable_count + 1 > row.size) return false;
  const size_t first_offset = row.start + row.size - 1 - f.mask_size - jumps - 1;
  // With 260 bytes, a 2-byte mask and 3 variable columns, the offsets start at 255 and (255 - 3) /
  // 256 is 0, so the one jump is a dummy. Its byte still takes space, hence first_offset is
  // computed before the decrement.
  if ((first_offset - row.start - f.variable_count) / 256 < jumps) --jumps;
  f.offsets_end = first_offset;
  // Each jump names the offset from which on 256 more are added.
  size_t used = 0;
  for (size_t i = 0; i <= f.variable_count && used < jumps && used < f.jump_at.size(); ++i) {
    // Several jumps may name the same index: two naming 2 add 512 from offset 2 on.
    while (used < jumps && used < f.jump_at.size() && page[f.mask_start - 2 - used] == i) {
      f.jump_at[used++] = static_cast<unsigned char>(i);
    }
  }
  f.jumps = used;
  return true;
}

std::optional<JetRowFrame> JetRowFormat::Frame(const unsigned char* page, const JetRow& row) const {
  JetRowFrame f;
  f.row = row;
  if (row.size < count_size_) return std::nullopt;
  const size_t row_end = row.start + row.size;
  f.columns = jet3_ ? page[row.start] : ReadU16(page + row.start);
  f.mask_size = (f.columns + 7) / 8;
  if (count_size_ + f.mask_size > row.size) return std::nullopt;
  f.mask_start = row_end - f.mask_size;
  f.offsets_end = f.mask_start;
  if (!(jet3_ ? FrameJet3(page, f) : FrameJet4(page, f))) return std::nullopt;
  // Keeps the unsigned subtraction below, and the one in Field, from wrapping.
  if (f.variable_count > f.columns) return std::nullopt;
  // Only the fixed columns this row stores must fit: 6 columns with 2 variable check
  // fixed_end_[4].
  const size_t fixed_count = std::min(f.columns - f.variable_count, fixed_end_.size() - 1);
  if (fixed_end_[fixed_count] > row.size) return std::nullopt;
  for (unsigned v : variable_numbers_) {
    if (v < f.variable_count && Offset(page, f, v + 1) > row.size) return std::nullopt;
  }
  return f;
}

JetField JetRowFormat::Field(const unsigned char* page, const JetRowFrame& frame, size_t column) const {
  const JetColumnLayout& col = columns_[column];
  JetField f;
  if (col.fixed) {
    // The row holds fewer columns than the layout lists, so this one is returned without present
    // set.
    if (fixed_rank_[column] >= frame.columns - frame.variable_count) return f;
    f.start = static_cast<int>(frame.row.start + count_size_ + col.fixed_offset);
    f.size = static_cast<int>(col.fixed_size);
  } else {
    if (col.variable_number >= frame.variable_count) return f;
    const size_t from = Offset(page, frame, col.variable_number);
    f.start = static_cast<int>(frame.row.start + from);
    f.size = static_cast<int>(Offset(page, frame, col.variable_number + 1)) - static_cast<int>(from);
  }
  f.present = true;
  const size_t byte = col.number / 8;
  // A set bit means a value: column 10 tests bit 2 of mask byte 1. Columns beyond the mask count
  // as null.
  f.is_null = byte >= frame.mask_size || !(page[frame.mask_start + byte] & (1u << (col.number % 8)));
  return f;
}

}  // namespace launcher
