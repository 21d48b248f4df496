// Where things lie in the two Jet file versions: Jet 3 (2 KB pages, byte-sized
// row offsets, text in the code page its header names) and Jet 4 (4 KB pages,
// 16-bit offsets, UTF-16 text).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/little_endian.h"

namespace launcher {

struct JetFormat {
  bool jet3 = false;
  size_t page_size = 4096;
  size_t row_count_offset = 12;  // in a data page
  size_t column_count_size = 2;  // at the start of a row
  size_t name_length_size = 2;   // before a column name
  // Jet 3: what the bytes 0x80 to 0xFF of the file's code page stand for.
  const char16_t* code_page = nullptr;

  // Table definition page.
  size_t row_count = 16;
  size_t variable_columns = 43;
  size_t columns = 45;
  size_t indexes = 47;
  size_t real_indexes = 51;
  size_t usage_map = 55;
  size_t columns_start = 63;
  size_t real_index_entry = 12;

  // One column record of a table definition.
  size_t column_entry = 25;
  size_t column_number = 5;
  size_t column_variable_number = 7;
  size_t column_precision = 11;
  size_t column_scale = 12;
  size_t column_flags = 15;
  size_t column_fixed_offset = 21;
  size_t column_size = 23;

  static const JetFormat& Jet3();
  static const JetFormat& Jet4();
};

// Page types and column types as the file stores them.
enum : unsigned char {
  kJetDataPage = 0x01,
  kJetTableDefinitionPage = 0x02,
};

enum JetColumnType : unsigned char {
  kJetBoolean = 0x01,
  kJetByte = 0x02,
  kJetInteger = 0x03,
  kJetLong = 0x04,
  kJetCurrency = 0x05,
  kJetSingle = 0x06,
  kJetDouble = 0x07,
  kJetDateTime = 0x08,
  kJetBinary = 0x09,
  kJetText = 0x0A,
  kJetOle = 0x0B,
  kJetMemo = 0x0C,
  kJetGuid = 0x0F,
  kJetNumeric = 0x10,
  kJetComplex = 0x12,
};

inline uint16_t JetU16(const unsigned char* p) { return platform::Le16(p); }
inline uint32_t JetU32(const unsigned char* p) { return platform::Le32(p); }

}  // namespace launcher
