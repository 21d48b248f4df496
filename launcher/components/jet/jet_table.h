// One table of an open Jet file: its rows in stored order, found in one pass
// over the table's pages as far as a query needs, and the values read so far,
// per column, for a prefix of those rows; only the columns a query asks for
// are ever decoded. Rows found through an index stand apart from that order.
// Damage found on the way raises 3343 with the file's path.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/components/jet/jet_format.h"
#include "launcher/components/jet/jet_index.h"
#include "launcher/components/jet/jet_pages.h"
#include "launcher/components/jet/jet_rows.h"
#include "launcher/components/jet/jet_table_definition.h"
#include "launcher/components/jet/variant.h"

namespace launcher {

class JetTable {
 public:
  // `pages` and `path` outlive the table.
  JetTable(JetPages& pages, const JetFormat& format, JetTableDefinition definition, const std::string& path);
  JetTable(const JetTable&) = delete;
  JetTable& operator=(const JetTable&) = delete;

  size_t column_count() const { return def_.columns.size(); }
  const JetColumn& column(size_t i) const { return def_.columns[i]; }
  std::optional<size_t> FindColumn(std::string_view name) const;
  bool IsTextColumn(size_t column_index) const;

  // Whether the table has a row number `index` (0-based), reading on as far
  // as needed to know.
  bool HasRow(size_t index);

  // The row a unique index on the column gives for `value`, as a row handle
  // for Value(); nullopt when there is no such index or it has no answer.
  // The caller checks that the row holds the value.
  std::optional<size_t> FindThroughIndex(size_t column_index, int64_t value);

  // Only for a row HasRow() has confirmed or FindThroughIndex() gave. The
  // reference lasts until the next call.
  const Variant& Value(size_t index, size_t column_index);

  // The value of a text column, nullopt for Null; like Value(), without a
  // copy. The text lasts until the next call.
  std::optional<std::string_view> Text(size_t index, size_t column_index);

  // The first row from `from` on whose text in the column `accepts`
  // (called with Text()'s answer), reading on as far as needed; nullopt
  // when none does. Rows already read are gone through in one tight loop.
  template <typename Accepts>
  std::optional<size_t> FindText(size_t from, size_t column_index, const Accepts& accepts) {
    const TextCache& cached = texts_[column_index];
    size_t begin = from == 0 || from > cached.ends.size() ? 0 : cached.ends[from - 1];
    for (size_t i = from; i < cached.ends.size(); ++i) {
      const size_t end = cached.ends[i];
      if (accepts(cached.nulls[i] ? std::nullopt
                                  : std::optional<std::string_view>(std::string_view(cached.text).substr(begin, end - begin)))) {
        return i;
      }
      begin = end;
    }
    for (size_t i = std::max(from, cached.ends.size()); HasRow(i); ++i) {
      if (accepts(Text(i, column_index))) return i;
    }
    return std::nullopt;
  }

 private:
  struct RowLocation {
    uint32_t page;
    uint16_t row;
  };

  [[noreturn]] void Corrupt() const;
  size_t page_size() const { return format_.page_size; }
  size_t ExpectedRows() const;
  const unsigned char* LoadPage(uint32_t page);
  bool NextDataPage();
  uint32_t PlanRun(uint32_t first);
  bool FindNextRow();
  std::optional<RowLocation> FollowOverflow(const unsigned char* p, const JetRow& row);
  int CrackRow(const unsigned char* p, const JetRow& row);
  RowLocation Location(size_t index) const;
  void Crack(size_t index);
  std::string_view LongValueRow(uint32_t page_row);
  std::string ReadLongValue(const unsigned char* p, size_t size);
  void AppendDecodedText(std::string_view bytes, std::string& out) const;
  bool AppendText(size_t column_index, std::string& out);
  Variant Decode(size_t column_index);

  static constexpr size_t kNone = static_cast<size_t>(-1);
  // Marks row handles of rows found through an index.
  static constexpr size_t kPinned = size_t{1} << (sizeof(size_t) * 8 - 2);
  // The row count a definition states is only a hint.
  static constexpr size_t kReserveLimit = 1 << 20;
  static constexpr size_t kReservedTextPerRow = 64;
  static constexpr size_t kSmallestRow = 8;
  // Pages of other tables (or long values) read through rather than skipped.
  static constexpr uint32_t kRunGap = 8;

  JetPages& pages_;
  const JetFormat& format_;
  const JetTableDefinition def_;
  const std::string& path_;
  JetRowFormat row_format_;
  std::string usage_map_;
  std::optional<std::vector<JetIndexDefinition>> indexes_;

  std::vector<RowLocation> rows_;
  std::vector<RowLocation> pinned_;
  bool complete_ = false;
  bool on_page_ = false;
  uint32_t scan_page_ = 0;
  // The table's pages of the run read last, after scan_page_.
  std::vector<uint32_t> planned_;
  size_t next_planned_ = 0;
  size_t scan_row_ = 0;

  // Row cracked_ taken apart.
  std::optional<JetRowFrame> frame_;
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

// The usage map of a table definition, as the bytes of its row; nullopt when
// the row cannot be found.
std::optional<std::string> ReadJetUsageMap(JetPages& pages, const JetFormat& format, uint32_t page_row);

}  // namespace launcher
