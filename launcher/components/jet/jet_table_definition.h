// A table's definition: its first page and the continuation pages chained
// from it, read into one buffer, with the columns (type, place in the row,
// name) and the usage map's location taken from it. Every count, offset and
// page number is checked; anything odd gives nullopt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "launcher/components/jet/jet_format.h"
#include "launcher/components/jet/jet_pages.h"
#include "launcher/components/jet/jet_rows.h"

namespace launcher {

struct JetColumn {
  std::string name;  // UTF-8
  unsigned char type = 0;
  unsigned number = 0;  // bit in the null mask, and the column's order
  unsigned variable_number = 0;
  bool fixed = false;
  size_t fixed_offset = 0;
  size_t size = 0;
  unsigned char precision = 0;
  unsigned char scale = 0;

  JetColumnLayout Layout() const { return {number, fixed, fixed_offset, size, variable_number}; }
};

struct JetTableDefinition {
  uint32_t page = 0;
  uint32_t row_count = 0;  // as stated; only a hint
  uint32_t usage_map = 0;  // page << 8 | row
  // As stated: rows have a variable part whenever it is not 0, even once
  // every variable column is deleted.
  size_t variable_columns = 0;
  std::vector<JetColumn> columns;  // in column order
};

std::optional<JetTableDefinition> ReadJetTableDefinition(JetPages& pages, const JetFormat& format, uint32_t page);

}  // namespace launcher
