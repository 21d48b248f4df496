// Rows and values of one Jet table; see jet_table.h.
#include "launcher/components/jet/jet_table.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>
#include <utility>

#include "launcher/components/jet/jet_text.h"
#include "launcher/components/jet/jet_usage_map.h"
#include "launcher/components/jet/jet_values.h"
#include "launcher/components/jet/text_compare.h"
#include "launcher/runtime_error.h"

namespace launcher {

namespace {

constexpr uint32_t kLongValueInline = 0x80000000u;
constexpr uint32_t kLongValueSinglePage = 0x40000000u;
constexpr uint32_t kLongValueLengthMask = 0x3FFFFFFFu;
// Length and kind, the page and row of the data, and a word nobody reads.
constexpr size_t kLongValueHeader = 12;
constexpr size_t kOwnerTable = 4;
// Currency keeps ten-thousandths.
constexpr double kCurrencyScale = 10000.0;

uint64_t ReadU64(const unsigned char* p) {
  return static_cast<uint64_t>(JetU32(p)) | (static_cast<uint64_t>(JetU32(p + 4)) << 32);
}

template <typename T>
T ReadAs(const unsigned char* p) {
  T value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

bool IsTextType(int type) { return type == kJetText || type == kJetMemo; }

// Bytes a fixed-size value of the type takes in a row; 0 for none.
size_t FixedWidth(int type) {
  switch (type) {
    case kJetByte: return 1;
    case kJetInteger: return 2;
    case kJetLong:
    case kJetComplex:
    case kJetSingle: return 4;
    case kJetCurrency:
    case kJetDouble:
    case kJetDateTime: return 8;
    case kJetGuid: return 16;
    case kJetNumeric: return 17;
    default: return 0;
  }
}

std::vector<JetColumnLayout> Layouts(const JetTableDefinition& def) {
  std::vector<JetColumnLayout> out;
  for (const JetColumn& col : def.columns) out.push_back(col.Layout());
  return out;
}

}  // namespace

std::optional<std::string> ReadJetUsageMap(JetPages& pages, const JetFormat& format, uint32_t page_row) {
  const uint32_t page = page_row >> 8;
  const unsigned char* p = page == 0 ? nullptr : pages.Page(page);
  if (!p) return std::nullopt;
  const std::optional<JetRow> row = FindJetRow(p, format.page_size, format.row_count_offset, page_row & 0xFF);
  if (!row || row->size == 0) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(p) + row->start, row->size);
}

JetTable::JetTable(JetPages& pages, const JetFormat& format, JetTableDefinition definition, const std::string& path)
    : pages_(pages),
      format_(format),
      def_(std::move(definition)),
      path_(path),
      row_format_(Layouts(def_), format.jet3, def_.variable_columns > 0),
      values_(def_.columns.size()),
      texts_(def_.columns.size()) {
  std::optional<std::string> map = ReadJetUsageMap(pages_, format_, def_.usage_map);
  if (!map) Corrupt();
  usage_map_ = std::move(*map);
}

void JetTable::Corrupt() const {
  throw RuntimeError(kErrUnrecognizedFormat, path_);
}

std::optional<size_t> JetTable::FindColumn(std::string_view name) const {
  for (size_t i = 0; i < column_count(); ++i) {
    if (TextEqualsIgnoringCase(column(i).name, name)) return i;
  }
  return std::nullopt;
}

bool JetTable::IsTextColumn(size_t column_index) const { return IsTextType(column(column_index).type); }

bool JetTable::HasRow(size_t index) {
  while (rows_.size() <= index) {
    if (!FindNextRow()) return false;
  }
  return true;
}

std::optional<size_t> JetTable::FindThroughIndex(size_t column_index, int64_t value) {
  const JetColumn& col = column(column_index);
  if (format_.jet3 || col.type != kJetLong || value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  if (!indexes_) {
    const unsigned char* tdef = pages_.Page(def_.page);
    indexes_ = tdef ? ReadJet4UniqueIndexes(tdef, page_size()) : std::vector<JetIndexDefinition>();
  }
  for (const JetIndexDefinition& index : *indexes_) {
    if (index.column_number != col.number) continue;
    const std::optional<uint32_t> entry =
        FindJet4IndexEntry([this](uint32_t page) { return pages_.Page(page); }, page_size(), def_.page,
                           index.first_page, Jet4LongIntegerKey(static_cast<int32_t>(value)));
    if (!entry) return std::nullopt;
    RowLocation where{*entry >> 8, static_cast<uint16_t>(*entry & 0xFF)};
    const unsigned char* p = pages_.Page(where.page);
    if (!p || p[0] != kJetDataPage || JetU32(p + kOwnerTable) != def_.page) return std::nullopt;
    std::optional<JetRow> row = FindJetRow(p, page_size(), format_.row_count_offset, where.row);
    if (!row || row->size == 0 || row->deleted) return std::nullopt;
    if (row->overflow) {
      const std::optional<RowLocation> moved = FollowOverflow(p, *row);
      if (!moved) return std::nullopt;
      where = *moved;
      p = pages_.Page(where.page);
      row = FindJetRow(p, page_size(), format_.row_count_offset, where.row);
    }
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

const Variant& JetTable::Value(size_t index, size_t column_index) {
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
  if (cached.empty()) cached.reserve(ExpectedRows());
  cached.push_back(Decode(column_index));
  return cached.back();
}

std::optional<std::string_view> JetTable::Text(size_t index, size_t column_index) {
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
    const size_t rows = ExpectedRows();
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

// The rows the definition states, as far as the file can hold them: a row
// takes at least its directory entry and a few bytes.
size_t JetTable::ExpectedRows() const {
  const uint64_t room = static_cast<uint64_t>(pages_.page_count()) * (page_size() / kSmallestRow);
  return static_cast<size_t>(std::min<uint64_t>({def_.row_count, kReserveLimit, room}));
}

const unsigned char* JetTable::LoadPage(uint32_t page) {
  const unsigned char* p = pages_.Page(page);
  if (!p) Corrupt();
  return p;
}

// The next data page of the table after scan_page_, following the usage map,
// or every page in turn when the map cannot be read.
bool JetTable::NextDataPage() {
  for (;;) {
    uint32_t next;
    if (next_planned_ < planned_.size()) {
      next = planned_[next_planned_++];
    } else {
      const std::optional<uint32_t> found =
          NextUsedPage(usage_map_, scan_page_, page_size(), [this](uint32_t page) { return pages_.Page(page); });
      if (found == 0u) return false;
      if (!found) {
        next = scan_page_ + 1;
        if (next >= pages_.page_count()) return false;
      } else {
        next = *found;
        // Going back would never end; past the end the file was cut short.
        if (next <= scan_page_ || next >= pages_.page_count()) Corrupt();
        PlanRun(next);
      }
    }
    const unsigned char* p = LoadPage(next);
    scan_page_ = next;
    if (p[0] == kJetDataPage && JetU32(p + kOwnerTable) == def_.page) return true;
  }
}

// Reads the table's pages from `first` on in one go, as far as they lie
// close together: a gap of a few pages costs less to read through than a
// read of its own. The pages after `first` are kept for NextDataPage().
uint32_t JetTable::PlanRun(uint32_t first) {
  planned_.clear();
  next_planned_ = 0;
  uint32_t last = first;
  for (;;) {
    const std::optional<uint32_t> found =
        NextUsedPage(usage_map_, last, page_size(), [this](uint32_t page) { return pages_.Page(page); });
    if (!found || *found <= last || *found >= pages_.page_count() || *found - last > kRunGap ||
        *found - first >= JetPages::kRunPages) {
      break;
    }
    planned_.push_back(last = *found);
  }
  pages_.ReadRun(first, last - first + 1);
  return last;
}

// Where the data of an overflow row went: a row of another data page of the
// same table, itself no pointer.
std::optional<JetTable::RowLocation> JetTable::FollowOverflow(const unsigned char* p, const JetRow& row) {
  if (row.size < 4) return std::nullopt;
  const uint32_t page_row = JetU32(p + row.start);
  const RowLocation where{page_row >> 8, static_cast<uint16_t>(page_row & 0xFF)};
  const unsigned char* target = where.page == 0 ? nullptr : pages_.Page(where.page);
  if (!target || target[0] != kJetDataPage || JetU32(target + kOwnerTable) != def_.page) return std::nullopt;
  const std::optional<JetRow> moved = FindJetRow(target, page_size(), format_.row_count_offset, where.row);
  if (!moved || moved->size == 0 || moved->overflow) return std::nullopt;
  return where;
}

// Skips deleted rows and rows that cannot be taken apart; a row moved to
// another page is read there, in its own place in the order.
bool JetTable::FindNextRow() {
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
    const size_t rows = JetRowCount(p, page_size(), format_.row_count_offset);
    while (scan_row_ < rows) {
      const uint16_t row = static_cast<uint16_t>(scan_row_++);
      std::optional<JetRow> found = FindJetRow(p, page_size(), format_.row_count_offset, row);
      if (!found || found->size == 0 || found->deleted) continue;
      RowLocation where{scan_page_, row};
      const unsigned char* data = p;
      if (found->overflow) {
        const std::optional<RowLocation> moved = FollowOverflow(p, *found);
        if (!moved) {
          p = LoadPage(scan_page_);
          continue;
        }
        where = *moved;
        data = LoadPage(where.page);
        found = FindJetRow(data, page_size(), format_.row_count_offset, where.row);
      }
      cracked_ = kNone;
      const int columns = CrackRow(data, *found);
      if (columns < 0) {
        p = LoadPage(scan_page_);
        continue;
      }
      rows_.push_back(where);
      cracked_ = rows_.size() - 1;
      row_columns_ = columns;
      return true;
    }
    on_page_ = false;
  }
  return false;
}

int JetTable::CrackRow(const unsigned char* p, const JetRow& row) {
  frame_ = row_format_.Frame(p, row);
  return frame_ ? static_cast<int>(frame_->columns) : -1;
}

JetTable::RowLocation JetTable::Location(size_t index) const {
  return index & kPinned ? pinned_[index & ~kPinned] : rows_[index];
}

void JetTable::Crack(size_t index) {
  if (cracked_ == index) return;
  cracked_ = kNone;
  const RowLocation where = Location(index);
  const unsigned char* p = LoadPage(where.page);
  const std::optional<JetRow> row = FindJetRow(p, page_size(), format_.row_count_offset, where.row);
  if (!row) Corrupt();
  const int columns = CrackRow(p, *row);
  if (columns < 0) Corrupt();
  cracked_ = index;
  row_columns_ = columns;
}

// The bytes of one row of a long-value page, checked to lie in the file;
// valid until the next page is loaded.
std::string_view JetTable::LongValueRow(uint32_t page_row) {
  const uint32_t page = page_row >> 8;
  if (page == 0) Corrupt();
  const unsigned char* p = LoadPage(page);
  const std::optional<JetRow> row = FindJetRow(p, page_size(), format_.row_count_offset, page_row & 0xFF);
  if (!row) Corrupt();
  return std::string_view(reinterpret_cast<const char*>(p) + row->start, row->size);
}

// A memo or OLE value, kept in the row when short, else in one row of a
// long-value page or a chain of them. `p` points at the value's header in
// the row.
std::string JetTable::ReadLongValue(const unsigned char* p, size_t size) {
  if (size < kLongValueHeader) return std::string();
  const uint32_t header = JetU32(p);
  const size_t length = header & kLongValueLengthMask;
  if (length > static_cast<uint64_t>(pages_.page_count()) * page_size()) Corrupt();
  if (header & kLongValueInline) {
    if (header & kLongValueSinglePage) Corrupt();
    return std::string(reinterpret_cast<const char*>(p) + kLongValueHeader, size - kLongValueHeader);
  }
  uint32_t page_row = JetU32(p + 4);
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
    page_row = JetU32(reinterpret_cast<const unsigned char*>(piece.data()));
    out.append(piece.substr(4));
  }
  if (out.size() < length) Corrupt();
  out.resize(length);
  return out;
}

void JetTable::AppendDecodedText(std::string_view bytes, std::string& out) const {
  if (format_.jet3) {
    AppendJet3Text(bytes, format_.code_page, out);
  } else {
    AppendJet4Text(bytes, out);
  }
}

// Appends the value of a text or memo column of row cracked_; false for Null.
bool JetTable::AppendText(size_t column_index, std::string& out) {
  const JetColumn& col = column(column_index);
  const unsigned char* page = LoadPage(Location(cracked_).page);
  const JetField field = row_format_.Field(page, *frame_, column_index);
  if (static_cast<int>(col.number) >= row_columns_ || field.is_null || !field.present) return false;
  if (field.start < 0 || field.size < 0 || static_cast<size_t>(field.start) + field.size > page_size()) Corrupt();
  const unsigned char* p = page + field.start;
  const size_t size = static_cast<size_t>(field.size);
  if (col.type == kJetMemo) {
    AppendDecodedText(ReadLongValue(p, size), out);
  } else {
    AppendDecodedText(std::string_view(reinterpret_cast<const char*>(p), size), out);
  }
  return true;
}

Variant JetTable::Decode(size_t column_index) {
  const JetColumn& col = column(column_index);
  const unsigned char* page = LoadPage(Location(cracked_).page);
  const JetField field = row_format_.Field(page, *frame_, column_index);
  const bool present = static_cast<int>(col.number) < row_columns_;
  // Jet keeps a Yes/No value in the null mask itself: never Null.
  if (col.type == kJetBoolean) return Variant::Boolean(present && !field.is_null);
  if (!present || field.is_null || !field.present) return Variant::Null();
  // Rows are checked against their own end, values here against the page.
  if (field.start < 0 || field.size < 0 || static_cast<size_t>(field.start) + field.size > page_size()) Corrupt();

  const unsigned char* p = page + field.start;
  const size_t size = static_cast<size_t>(field.size);
  const size_t width = FixedWidth(col.type);
  if (width > 0 && size < width) Corrupt();
  switch (col.type) {
    case kJetByte:
      return Variant(static_cast<int64_t>(p[0]));
    case kJetInteger:
      return Variant(static_cast<int64_t>(static_cast<int16_t>(JetU16(p))));
    case kJetLong:
    case kJetComplex:
      return Variant(static_cast<int64_t>(static_cast<int32_t>(JetU32(p))));
    case kJetCurrency:
      return Variant(static_cast<double>(static_cast<int64_t>(ReadU64(p))) / kCurrencyScale);
    case kJetSingle:
      return Variant(ReadAs<float>(p));
    case kJetDouble:
      return Variant(ReadAs<double>(p));
    case kJetDateTime:
      return Variant(DateValue{ReadAs<double>(p)});
    case kJetNumeric: {
      const std::string text = JetNumericText(p, col.scale);
      double value = 0;
      const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
      if (result.ec != std::errc()) Corrupt();
      return Variant(value);
    }
    case kJetGuid:
      return Variant(JetGuidText(p));
    case kJetText:
    case kJetMemo: {
      std::string text;
      AppendText(column_index, text);
      return Variant(std::move(text));
    }
    case kJetOle:
      return Variant(ReadLongValue(p, size));
    default:
      // Binary, and the types of later versions: the bytes as they are.
      return Variant(std::string(reinterpret_cast<const char*>(p), size));
  }
}

}  // namespace launcher
