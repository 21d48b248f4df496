// Table definitions; see jet_table_definition.h.
#include "launcher/components/jet/jet_table_definition.h"

#include <algorithm>
#include <string_view>

#include "launcher/components/jet/jet_text.h"

namespace launcher {

namespace {

constexpr size_t kNextPage = 4;
constexpr size_t kContinuationData = 8;  // after a continuation page's header
constexpr unsigned char kFixedColumn = 0x01;
// Jet allows 255 columns and 32 indexes a table; some slack for the latter.
constexpr size_t kMaxColumns = 255;
constexpr uint32_t kMaxIndexes = 256;
// 255 columns with the longest names and 32 indexes fill some 20 pages; a
// longer chain loops.
constexpr uint32_t kMaxDefinitionPages = 64;

// The definition's bytes: the whole first page, then each continuation
// page's bytes after its header, as one run.
std::optional<std::string> ReadChain(JetPages& pages, const JetFormat& format, uint32_t first) {
  std::string bytes;
  uint32_t page = first;
  for (uint32_t hops = 0; page != 0; ++hops) {
    if (hops >= kMaxDefinitionPages) return std::nullopt;
    const unsigned char* p = pages.Page(page);
    if (!p || p[0] != kJetTableDefinitionPage) return std::nullopt;
    const size_t from = hops == 0 ? 0 : kContinuationData;
    bytes.append(reinterpret_cast<const char*>(p) + from, format.page_size - from);
    page = JetU32(p + kNextPage);
  }
  return bytes;
}

}  // namespace

std::optional<JetTableDefinition> ReadJetTableDefinition(JetPages& pages, const JetFormat& format, uint32_t page) {
  if (page == 0 || page >= pages.page_count()) return std::nullopt;
  const std::optional<std::string> chain = ReadChain(pages, format, page);
  if (!chain) return std::nullopt;
  const auto* d = reinterpret_cast<const unsigned char*>(chain->data());
  const size_t size = chain->size();

  JetTableDefinition def;
  def.page = page;
  def.row_count = JetU32(d + format.row_count);
  def.usage_map = JetU32(d + format.usage_map);
  const size_t columns = JetU16(d + format.columns);
  const size_t variable_columns = JetU16(d + format.variable_columns);
  const uint32_t indexes = JetU32(d + format.indexes);
  const uint32_t real_indexes = JetU32(d + format.real_indexes);
  if (columns == 0 || columns > kMaxColumns || indexes > kMaxIndexes || real_indexes > kMaxIndexes) {
    return std::nullopt;
  }

  size_t pos = format.columns_start + real_indexes * format.real_index_entry;
  if (pos + columns * format.column_entry > size) return std::nullopt;
  for (size_t i = 0; i < columns; ++i, pos += format.column_entry) {
    const unsigned char* c = d + pos;
    JetColumn col;
    col.type = c[0];
    col.number = c[format.column_number];
    col.variable_number = JetU16(c + format.column_variable_number);
    col.fixed = (c[format.column_flags] & kFixedColumn) != 0;
    col.fixed_offset = JetU16(c + format.column_fixed_offset);
    // A Yes/No value lives in the null mask and takes no room in the row.
    col.size = col.type == kJetBoolean ? 0 : JetU16(c + format.column_size);
    col.precision = c[format.column_precision];
    col.scale = c[format.column_scale];
    def.columns.push_back(std::move(col));
  }
  for (JetColumn& col : def.columns) {
    if (pos + format.name_length_size > size) return std::nullopt;
    const size_t length = format.name_length_size == 1 ? d[pos] : JetU16(d + pos);
    pos += format.name_length_size;
    if (length > size - pos) return std::nullopt;
    const std::string_view name(chain->data() + pos, length);
    if (format.jet3) {
      AppendJet3Text(name, format.code_page, col.name);
    } else {
      AppendJet4Text(name, col.name);
    }
    pos += length;
  }
  // The stated count of variable columns is the count of their numbers ever
  // handed out: a deleted column keeps its number, so the count may exceed
  // the records, and even the columns, but never fall below the records.
  size_t variable_records = 0;
  for (const JetColumn& col : def.columns) variable_records += col.fixed ? 0 : 1;
  if (variable_records > variable_columns) return std::nullopt;
  def.variable_columns = variable_columns;
  std::stable_sort(def.columns.begin(), def.columns.end(),
                   [](const JetColumn& a, const JetColumn& b) { return a.number < b.number; });
  return def;
}

}  // namespace launcher
