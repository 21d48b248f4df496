// Writes the Jet 3 fixtures games-jet3.mdb and games-jet3-cp1250.mdb: Access
// 97 files with the tables Config, Games and Types, their text in code page
// 1252 or 1250 (tests/fixtures/FIXTURES.md lists what they hold).
//
//   write_jet3 <output.mdb> [1252 | 1250]
//
// The format, as this writer lays it out (all numbers little-endian, pages of
// 2048 bytes, page p at byte p * 2048):
//
// Page 0, the header: 00 01 00 00, "Standard Jet DB" and a zero byte, then the
// version 0 (Jet 3) as four bytes at 0x14. The 126 bytes from 0x18 on are
// masked with the RC4 stream of the key C7 DA 39 6B; unmasked they are zero
// but for the code page at 0x3C. Zero at 0x3E means "not enciphered".
//
// Table definition page: 0 type 02, 1 01, 4 next definition page (0: none;
// a continuation page holds more of the definition from its byte 8 on),
// 8 length, 12 rows, 20 'N' or 'S' (system), 21 columns, 23 variable columns,
// 25 columns, 27 indexes, 31 real indexes, 35 usage map (page << 8 | row),
// 39 free-space map (the same), 43 the column records, 18 bytes each:
// 0 type, 1 number, 3 number among the variable columns, 5 number, 13 flags
// (01 fixed, 02 may be Null), 14 offset among the fixed columns, 16 size.
// Then each column's name: a length byte and the name in the code page.
//
// Data page: 0 type 01, 1 01, 2 free space, 4 the table's definition page,
// 8 row count, 10 the rows' offsets, 2 bytes each; rows are stored from the
// page's end backwards, each ending where the one before it starts.
// Long-value pages look the same with "LVAL" in place of the owner.
//
// Row: column count (1 byte), the fixed columns at their offsets, the values
// of the variable columns, then from the end backwards: the null mask (one
// bit a column, set when not Null; a Yes/No column keeps its value there),
// the variable column count (1 byte), a jump table (one byte for each further
// 256 bytes of the row: the first variable column, or the end, at or past
// that mark; 0xFF where there is none), and the offsets of the variable
// values, one byte each (the low byte), the first nearest the end, with one
// more for where the data ends.
//
// Memo and OLE values: a 12-byte header in the row (length in the low 30
// bits; 0x80000000: the value follows in the row; 0x40000000: the value is
// one row of a long-value page, whose page << 8 | row comes next; neither:
// a chain of such rows, each beginning with the page << 8 | row of the next,
// 0 in the last).
//
// A usage map is a row: 00, the first page it covers (4 bytes), then one bit
// a page from there, set for the table's data pages.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr size_t kPage = 2048;

enum Type : uint8_t {
  kBoolean = 1, kByte = 2, kInteger = 3, kLong = 4, kCurrency = 5, kSingle = 6, kDouble = 7,
  kDateTime = 8, kText = 10, kOle = 11, kMemo = 12, kGuid = 15,
};

struct Column {
  std::string name;
  Type type;
  uint16_t size = 0;  // text: its longest value in bytes
};

bool IsFixed(Type t) { return t != kText && t != kMemo && t != kOle; }

uint16_t FixedSize(Type t) {
  switch (t) {
    case kBoolean: return 0;
    case kByte: return 1;
    case kInteger: return 2;
    case kLong: case kSingle: return 4;
    case kCurrency: case kDouble: case kDateTime: return 8;
    case kGuid: return 16;
    default: return 0;
  }
}

// A value as its bytes in the row; `null` for Null (false for a Yes/No).
struct Value {
  bool null = true;
  std::string bytes;
};

using Page = std::vector<uint8_t>;

void Put16(Page& p, size_t at, uint32_t v) {
  p[at] = v & 0xFF;
  p[at + 1] = (v >> 8) & 0xFF;
}
void Put32(Page& p, size_t at, uint32_t v) {
  Put16(p, at, v & 0xFFFF);
  Put16(p, at + 2, v >> 16);
}
std::string Bytes32(uint32_t v) {
  return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                     static_cast<char>(v >> 24)};
}

Value Null() { return {}; }
Value Long(int32_t v) { return {false, Bytes32(static_cast<uint32_t>(v))}; }
Value Int(int16_t v) { return {false, Bytes32(static_cast<uint16_t>(v)).substr(0, 2)}; }
Value Byte(uint8_t v) { return {false, std::string(1, static_cast<char>(v))}; }
Value Bool(bool v) { return {!v, ""}; }
Value Text(const std::string& cp1252) { return {false, cp1252}; }
template <typename T>
Value Raw(T v) {
  std::string s(sizeof v, '\0');
  std::memcpy(s.data(), &v, sizeof v);
  return {false, s};
}
// A memo or OLE value kept in the row.
Value Inline(const std::string& data) {
  return {false, Bytes32(0x80000000u | static_cast<uint32_t>(data.size())) + std::string(8, '\0') + data};
}
Value LongValue(uint32_t flags, size_t length, uint32_t page_row) {
  return {false, Bytes32(flags | static_cast<uint32_t>(length)) + Bytes32(page_row) + std::string(4, '\0')};
}

class File {
 public:
  size_t NewPage() {
    pages_.emplace_back(kPage, 0);
    return pages_.size() - 1;
  }
  Page& operator[](size_t i) { return pages_[i]; }
  size_t size() const { return pages_.size(); }

  void StartDataPage(size_t page, uint32_t owner, bool long_values = false) {
    Page& p = pages_[page];
    p[0] = 0x01;
    p[1] = 0x01;
    if (long_values) {
      std::memcpy(p.data() + 4, "LVAL", 4);
    } else {
      Put32(p, 4, owner);
    }
    Put16(p, 2, kPage - 10);
  }

  // Adds a row to a data page; its page << 8 | row.
  uint32_t AddRow(size_t page, const std::string& row) {
    Page& p = pages_[page];
    const size_t count = p[8] | (p[9] << 8);
    const size_t end = count == 0 ? kPage : (p[10 + 2 * (count - 1)] | (p[11 + 2 * (count - 1)] << 8));
    const size_t start = end - row.size();
    if (start < 10 + 2 * (count + 1)) {
      std::fprintf(stderr, "page %zu is full\n", page);
      std::exit(1);
    }
    std::memcpy(p.data() + start, row.data(), row.size());
    Put16(p, 10 + 2 * count, static_cast<uint32_t>(start));
    Put16(p, 8, static_cast<uint32_t>(count + 1));
    Put16(p, 2, static_cast<uint32_t>(start - (10 + 2 * (count + 1))));
    return static_cast<uint32_t>(page << 8 | count);
  }

  bool Write(const char* path) const {
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    for (const Page& p : pages_) std::fwrite(p.data(), 1, p.size(), f);
    return std::fclose(f) == 0;
  }

 private:
  std::vector<Page> pages_;
};

// A row of `columns` (null mask bits and variable numbers in column order).
std::string EncodeRow(const std::vector<Column>& columns, const std::vector<Value>& values) {
  const size_t n = columns.size();
  std::string row(1, static_cast<char>(n));
  std::vector<size_t> var_offsets;
  for (size_t i = 0; i < n; ++i) {
    if (!IsFixed(columns[i].type)) continue;
    std::string bytes = values[i].bytes;
    bytes.resize(FixedSize(columns[i].type), '\0');
    row += bytes;
  }
  for (size_t i = 0; i < n; ++i) {
    if (IsFixed(columns[i].type)) continue;
    var_offsets.push_back(row.size());
    if (!values[i].null) row += values[i].bytes;
  }
  var_offsets.push_back(row.size());  // where the data ends
  const size_t var_count = var_offsets.size() - 1;
  const size_t mask_size = (n + 7) / 8;
  std::string mask(mask_size, '\0');
  for (size_t i = 0; i < n; ++i) {
    if (!values[i].null) mask[i / 8] = static_cast<char>(mask[i / 8] | (1 << (i % 8)));
  }
  // The jump table's length depends on the whole row's, which includes it.
  size_t jumps = 0;
  for (;;) {
    const size_t total = row.size() + (var_count ? var_offsets.size() + jumps + 1 : 0) + mask_size;
    const size_t need = (total - 1) / 256;
    if (need == jumps) break;
    jumps = need;
  }
  if (var_count) {
    for (size_t i = var_offsets.size(); i-- > 0;) row += static_cast<char>(var_offsets[i] & 0xFF);
    for (size_t j = jumps; j-- > 0;) {
      unsigned char first = 0xFF;
      for (size_t i = 0; i < var_offsets.size(); ++i) {
        if (var_offsets[i] >= 256 * (j + 1)) {
          first = static_cast<unsigned char>(i);
          break;
        }
      }
      row += static_cast<char>(first);
    }
    row += static_cast<char>(var_count);
  }
  return row + mask;
}

// A table definition over as many pages as it needs, from `first` on.
void WriteDefinition(File& file, const std::vector<size_t>& pages, const std::vector<Column>& columns,
                     uint32_t rows, bool system, uint32_t usage_map, uint32_t free_map) {
  std::string d(43, '\0');
  d[0] = 0x02;
  d[1] = 0x01;
  auto put16 = [&](size_t at, uint32_t v) {
    d[at] = static_cast<char>(v);
    d[at + 1] = static_cast<char>(v >> 8);
  };
  auto put32 = [&](size_t at, uint32_t v) {
    put16(at, v & 0xFFFF);
    put16(at + 2, v >> 16);
  };
  size_t var_count = 0, fixed_offset = 0;
  std::string records, names;
  for (size_t i = 0; i < columns.size(); ++i) {
    const Column& c = columns[i];
    std::string r(18, '\0');
    const bool fixed = IsFixed(c.type);
    r[0] = static_cast<char>(c.type);
    r[1] = static_cast<char>(i);
    r[3] = static_cast<char>(fixed ? 0 : var_count);
    r[5] = static_cast<char>(i);
    r[13] = static_cast<char>((fixed ? 0x01 : 0x00) | 0x02);
    r[14] = static_cast<char>(fixed ? fixed_offset : 0);
    r[15] = static_cast<char>(fixed ? fixed_offset >> 8 : 0);
    const uint16_t size = fixed ? FixedSize(c.type) : c.size;
    r[16] = static_cast<char>(size);
    r[17] = static_cast<char>(size >> 8);
    if (fixed) {
      fixed_offset += FixedSize(c.type);
    } else {
      ++var_count;
    }
    records += r;
    names += static_cast<char>(c.name.size());
    names += c.name;
  }
  put32(12, rows);
  d[20] = system ? 'S' : 'N';
  put16(21, static_cast<uint32_t>(columns.size()));
  put16(23, static_cast<uint32_t>(var_count));
  put16(25, static_cast<uint32_t>(columns.size()));
  put32(35, usage_map);
  put32(39, free_map);
  d += records + names;
  put32(8, static_cast<uint32_t>(d.size() - 8));
  // The first page takes the first 2048 bytes, each further page 2040 more.
  size_t from = 0;
  for (size_t k = 0; k < pages.size(); ++k) {
    Page& p = file[pages[k]];
    const size_t at = k == 0 ? 0 : 8;
    const size_t n = std::min(kPage - at, d.size() - from);
    std::memcpy(p.data() + at, d.data() + from, n);
    from += n;
    p[0] = 0x02;
    p[1] = 0x01;
    Put32(p, 4, k + 1 < pages.size() ? static_cast<uint32_t>(pages[k + 1]) : 0);
  }
  if (from != d.size()) {
    std::fprintf(stderr, "definition needs more than %zu pages\n", pages.size());
    std::exit(1);
  }
}

std::string UsageMap(const std::vector<size_t>& data_pages) {
  std::string map(1 + 4 + 8, '\0');
  for (size_t page : data_pages) map[5 + page / 8] = static_cast<char>(map[5 + page / 8] | (1 << (page % 8)));
  return map;
}

void MaskHeader(Page& p) {
  const unsigned char key[4] = {0xC7, 0xDA, 0x39, 0x6B};
  unsigned char s[256];
  for (int i = 0; i < 256; ++i) s[i] = static_cast<unsigned char>(i);
  for (int i = 0, j = 0; i < 256; ++i) {
    j = (j + s[i] + key[i % 4]) & 0xFF;
    std::swap(s[i], s[j]);
  }
  for (int n = 0, i = 0, j = 0; n < 126; ++n) {
    i = (i + 1) & 0xFF;
    j = (j + s[i]) & 0xFF;
    std::swap(s[i], s[j]);
    p[0x18 + n] ^= s[(s[i] + s[j]) & 0xFF];
  }
}

// Text in the code page from the few characters the fixtures use.
std::string Encode(const std::string& utf8, int code_page) {
  struct Letter {
    char32_t code_point;
    unsigned char cp1252, cp1250;  // 0: none
  };
  static constexpr Letter kLetters[] = {
      {0x20AC, 0x80, 0x80}, {0x0152, 0x8C, 0}, {0x00E2, 0xE2, 0xE2}, {0x00E8, 0xE8, 0}, {0x00E9, 0xE9, 0xE9},
      {0x00F3, 0xF3, 0xF3}, {0x00FB, 0xFB, 0},    {0x00FC, 0xFC, 0xFC}, {0x0104, 0, 0xA5}, {0x0105, 0, 0xB9},
      {0x0107, 0, 0xE6},    {0x0119, 0, 0xEA},    {0x0141, 0, 0xA3},    {0x0142, 0, 0xB3}, {0x0144, 0, 0xF1},
      {0x015B, 0, 0x9C},    {0x017A, 0, 0x9F},    {0x017B, 0, 0xAF},    {0x017C, 0, 0xBF},
  };
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    const size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : 3;
    char32_t code_point = length == 1 ? c : length == 2 ? c & 0x1F : c & 0x0F;
    for (size_t k = 1; k < length; ++k) code_point = (code_point << 6) | (utf8[i + k] & 0x3F);
    i += length;
    if (code_point < 0x80) {
      out += static_cast<char>(code_point);
      continue;
    }
    unsigned char byte = 0;
    for (const Letter& letter : kLetters) {
      if (letter.code_point == code_point) byte = code_page == 1250 ? letter.cp1250 : letter.cp1252;
    }
    if (byte == 0) {
      std::fprintf(stderr, "no code page %d form for U+%04X\n", code_page, static_cast<unsigned>(code_point));
      std::exit(1);
    }
    out += static_cast<char>(byte);
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const int code_page = argc == 3 ? std::atoi(argv[2]) : 1252;
  if (argc < 2 || argc > 3 || (code_page != 1252 && code_page != 1250)) {
    std::fprintf(stderr, "usage: write_jet3 <output.mdb> [1252 | 1250]\n");
    return 2;
  }
  auto text = [code_page](const std::string& utf8) { return Encode(utf8, code_page); };
  File file;
  for (int i = 0; i < 14; ++i) file.NewPage();
  enum : size_t {
    kHeader = 0, kMaps = 1, kCatalog = 2, kCatalogData = 3, kConfig = 4, kConfigData = 5, kGames = 6,
    kGamesData = 7, kLongValues = 8, kLongValues2 = 9, kTypes = 10, kTypes2 = 11, kTypes3 = 12, kTypesData = 13,
  };

  Page& header = file[kHeader];
  header[1] = 0x01;
  std::memcpy(header.data() + 4, "Standard Jet DB", 16);
  Put16(header, 0x3C, static_cast<uint32_t>(code_page));
  MaskHeader(header);

  // Usage and free-space maps of the four tables, all on one page.
  file.StartDataPage(kMaps, 0);
  auto maps = [&](const std::vector<size_t>& pages) {
    const uint32_t used = file.AddRow(kMaps, UsageMap(pages));
    const uint32_t free = file.AddRow(kMaps, UsageMap({}));
    return std::pair{used, free};
  };
  const auto catalog_maps = maps({kCatalogData});
  const auto config_maps = maps({kConfigData});
  const auto games_maps = maps({kGamesData});
  const auto types_maps = maps({kTypesData});

  // MSysObjects.
  const std::vector<Column> catalog = {{"Id", kLong},         {"ParentId", kLong},   {"Name", kText, 255},
                                       {"Type", kInteger},    {"Flags", kLong},      {"DateCreate", kDateTime},
                                       {"DateUpdate", kDateTime}, {"LvProp", kOle}};
  const double created = 36925.17020833334;  // 2001-02-03 04:05:06
  auto object = [&](uint32_t id, const std::string& name, uint32_t flags) {
    return EncodeRow(catalog, {Long(static_cast<int32_t>(id)), Long(0x0F000001), Text(name), Int(1),
                               Long(static_cast<int32_t>(flags)), Raw(created), Raw(created), Null()});
  };
  file.StartDataPage(kCatalogData, kCatalog);
  file.AddRow(kCatalogData, object(kCatalog, "MSysObjects", 0x80000002u));
  file.AddRow(kCatalogData, object(kConfig, "Config", 0));
  file.AddRow(kCatalogData, object(kGames, "Games", 0));
  file.AddRow(kCatalogData, object(kTypes, "Types", 0));
  WriteDefinition(file, {kCatalog}, catalog, 4, true, catalog_maps.first, catalog_maps.second);

  // Config: one row (2, 5, 3).
  const std::vector<Column> config = {{"MajorVersion", kLong}, {"MinorVersion", kLong}, {"OfficialUpdate", kLong}};
  file.StartDataPage(kConfigData, kConfig);
  file.AddRow(kConfigData, EncodeRow(config, {Long(2), Long(5), Long(3)}));
  WriteDefinition(file, {kConfig}, config, 1, false, config_maps.first, config_maps.second);

  // Games, the standard shape.
  const std::vector<Column> games = {
      {"GA_Id", kLong},         {"Name", kText, 255},   {"Filename", kText, 255}, {"FileToRun", kText, 255},
      {"FilenameIndex", kInteger}, {"FA", kBoolean},    {"Comment", kMemo},       {"V_Comment", kMemo},
      {"PlayersFrom", kInteger}, {"PlayersTo", kInteger}, {"V_PalNTSC", kByte},    {"Control", kLong},
      {"Zandrel", kMemo},       {"V_TrueDriveEmu", kBoolean}};
  file.StartDataPage(kLongValues, 0, true);
  file.StartDataPage(kLongValues2, 0, true);
  // Row 4's Comment: one long-value row; its Zandrel: a chain over two pages.
  std::string single;
  for (int i = 1; i <= 30; ++i) single += "Line " + std::string(i < 10 ? "0" : "") + std::to_string(i) + " of the manual.\r\n";
  const uint32_t single_at = file.AddRow(kLongValues, single);
  std::string chained;
  for (int i = 0; i < 3000; ++i) chained += static_cast<char>('A' + i % 26);
  const uint32_t second_piece = file.AddRow(kLongValues2, Bytes32(0) + chained.substr(1200));
  const uint32_t first_piece = file.AddRow(kLongValues, Bytes32(second_piece) + chained.substr(0, 1200));

  auto game = [&](int32_t id, const std::string& name, const std::string& filename, Value file_to_run,
                  Value comment, Value zandrel, Value players_from, bool fa, bool true_drive) {
    return EncodeRow(games, {Long(id), Text(text(name)), Text(text(filename)), std::move(file_to_run), Int(0),
                             Bool(fa), std::move(comment), Inline(""), std::move(players_from), Int(2), Byte(1),
                             Long(0), std::move(zandrel), Bool(true_drive)});
  };
  file.StartDataPage(kGamesData, kGames);
  file.AddRow(kGamesData, game(1, "Alpha", "Alpha.adf", Text(""), Inline("Comment 1"), Inline("Key=Value 1"),
                               Int(1), true, false));
  file.AddRow(kGamesData, game(2, "Beta", "Disks\\Beta.adf", Text(""), Inline("Comment 2"), Inline("Key=Value 2"),
                               Int(1), true, false));
  // Letters of the code page beyond ASCII, in a name, a file name and a memo;
  // in 1250 a game the launcher may launch (FA).
  const bool central = code_page == 1250;
  file.AddRow(kGamesData, game(3, central ? "Zażółć gęślą jaźń" : "Café Œuvre €", central ? "Żółw €.adf" : "Café.adf",
                               Text(""), Inline(text(central ? "Łódź Ąę" : "Crème brûlée")), Inline("Key=Value 3"),
                               Int(1), central, true));
  file.AddRow(kGamesData, game(4, "Manual", "Manual.adf", Text(""), LongValue(0x40000000u, single.size(), single_at),
                               LongValue(0, chained.size(), first_piece), Int(1), true, false));
  // Longer than 256 bytes: its offsets need the jump table.
  const std::string long_name(200, 'N');
  file.AddRow(kGamesData, game(5, long_name, "Wide\\" + std::string(150, 'w') + ".adf", Null(), Inline("Comment 5"),
                               Inline("Key=Value 5"), Null(), true, false));
  WriteDefinition(file, {kGames}, games, 5, false, games_maps.first, games_maps.second);

  // Types: one column of each type, and enough more to need three definition
  // pages.
  std::vector<Column> types = {{"Flag", kBoolean}, {"Small", kByte},     {"Whole", kInteger}, {"Count", kLong},
                               {"Price", kCurrency}, {"Ratio", kSingle}, {"Exact", kDouble},  {"When", kDateTime},
                               {"Label", kText, 50}, {"Notes", kMemo},   {"Blob", kOle},      {"Guid", kGuid}};
  for (int i = 1; i <= 100; ++i) {
    char name[40];
    std::snprintf(name, sizeof name, "Spare column number %03d", i);
    types.push_back({name, kByte});
  }
  std::vector<Value> full = {Bool(true), Byte(200), Int(-12345), Long(-2000000000), Raw(int64_t{123456}),
                             Raw(1.5f), Raw(-0.125), Raw(created), Text("Label"), Inline(text("Notizen über")),
                             Inline(std::string("\x01\x00\xFF\x7F", 4)),
                             Text(std::string("\x67\x45\x23\x01\xAB\x89\xEF\xCD\x01\x23\x45\x67\x89\xAB\xCD\xEF", 16))};
  std::vector<Value> empty(types.size(), Null());
  for (size_t i = full.size(); i < types.size(); ++i) full.push_back(i % 2 ? Byte(static_cast<uint8_t>(i)) : Null());
  file.StartDataPage(kTypesData, kTypes);
  file.AddRow(kTypesData, EncodeRow(types, full));
  file.AddRow(kTypesData, EncodeRow(types, empty));
  WriteDefinition(file, {kTypes, kTypes2, kTypes3}, types, 2, false, types_maps.first, types_maps.second);

  if (!file.Write(argv[1])) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
