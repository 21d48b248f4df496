// The two Jet layouts; see jet_format.h.
#include "launcher/components/jet/jet_format.h"

#include "platform/code_pages.h"

namespace launcher {

// Hands out one shared constant layout for each file version, built on first use. Jet 4 is the
// struct's defaults as they stand; Jet 3 overrides them, so a field added to the struct needs its
// Jet 3 value here too.
const JetFormat& JetFormat::Jet4() {
  static const JetFormat format;
  return format;
}

const JetFormat& JetFormat::Jet3() {
  static const JetFormat format = [] {
    JetFormat f;
    f.jet3 = true;
    f.page_size = 2048;
    f.row_count_offset = 8;
    f.column_count_size = 1;
    f.name_length_size = 1;
    // A starting value; JetFile keeps its own format copy with the file's code page.
    f.code_page = platform::CodePageHighHalf(1252);
    f.row_count = 12;
    f.variable_columns = 23;
    f.columns = 25;
    f.indexes = 27;
    f.real_indexes = 31;
    f.usage_map = 35;
    f.columns_start = 43;
    f.real_index_entry = 8;
    f.column_entry = 18;
    f.column_number = 1;
    f.column_variable_number = 3;
    f.column_precision = 9;
    f.column_scale = 10;
    f.column_flags = 13;
    f.column_fixed_offset = 14;
    f.column_size = 16;
    return f;
  }();
  return format;
}

}  // namespace launcher
