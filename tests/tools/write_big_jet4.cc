// Writes a Jet 4 games database of any size with big.mdb's shape: the
// template's catalog, Config and Games definition are kept, and Games gets
// `games` rows by big.mdb's rules, then Needle and Haystack last (FIXTURES.md
// describes both). Used by the benchmarks for a 200,000-game database.
//
//   write_big_jet4 <big.mdb> <output.mdb> <games>
//
// The template's Games pages (data, their long values, the primary key's
// B-tree) are zeroed, the maps of its long values and index emptied and
// moved to the first free pages, and the new pages follow the last page
// left. As Access lays them out, data pages and the long-value pages of the 200-
// character comments alternate. Rows are those of big.mdb's first row with
// their own id, name, file name, comment and Zandrel; the comment is one row
// of a long-value page (20 to a page), the short comments of the last two
// rows and every Zandrel stay in the row. The usage map stays of the paged
// kind (its map page is rewritten), and the primary key gets a new B-tree:
// leaves of 400 keys without shared prefixes, nodes of 270, each node entry
// holding its child's last key.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr size_t kPage = 4096;
constexpr size_t kDataRows = 14;  // data page: row count at 12, offsets from 14
constexpr size_t kIndexEntries = 0x1E0;
constexpr size_t kIndexBitmap = 0x1B;
constexpr size_t kLeafKeys = 400;
constexpr size_t kNodeKeys = 270;
constexpr size_t kLongValuesPerPage = 20;

using Page = std::vector<unsigned char>;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "write_big_jet4: %s\n", what.c_str());
  std::exit(1);
}

uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const unsigned char* p) { return U16(p) | (static_cast<uint32_t>(U16(p + 2)) << 16); }
void Put16(unsigned char* p, size_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}
void Put32(unsigned char* p, uint32_t v) {
  Put16(p, v & 0xFFFF);
  Put16(p + 2, v >> 16);
}
void PutBig32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (24 - 8 * i));
}
void Append32(std::string& s, uint32_t v) {
  unsigned char b[4];
  Put32(b, v);
  s.append(reinterpret_cast<char*>(b), 4);
}

// Row `r` of a page, by the directory (rows run from the page's end back).
std::string RowOf(const Page& p, size_t r) {
  const size_t start = U16(&p[kDataRows + 2 * r]) & 0x1FFF;
  const size_t end = r == 0 ? kPage : U16(&p[kDataRows + 2 * (r - 1)]) & 0x1FFF;
  return std::string(reinterpret_cast<const char*>(&p[start]), end - start);
}

std::string Compressed(const std::string& ascii) { return "\xFF\xFE" + ascii; }

// A memo kept in the row: its length with the in-row flag, eight bytes, the text.
std::string InlineMemo(const std::string& bytes) {
  std::string out;
  Append32(out, static_cast<uint32_t>(bytes.size()) | 0x80000000u);
  out.append(8, '\0');
  return out + bytes;
}

// Pages whose rows are laid out from the page's end backwards.
struct RowPage {
  Page bytes = Page(kPage, 0);
  uint32_t number = 0;
  size_t rows = 0;
  size_t free_end = kPage;  // where the last row stored begins

  RowPage(uint32_t page_number, uint32_t owner, bool long_values) : number(page_number) {
    bytes[0] = 0x01;
    bytes[1] = 0x01;
    if (long_values) {
      std::memcpy(&bytes[4], "LVAL", 4);
    } else {
      Put32(&bytes[4], owner);
    }
    Update();
  }
  bool Fits(size_t size) const { return kDataRows + 2 * (rows + 1) + size <= free_end; }
  uint32_t Add(const std::string& row) {
    free_end -= row.size();
    std::memcpy(&bytes[free_end], row.data(), row.size());
    Put16(&bytes[kDataRows + 2 * rows], free_end);
    ++rows;
    Update();
    return number << 8 | static_cast<uint32_t>(rows - 1);
  }
  void Update() {
    Put16(&bytes[2], free_end - kDataRows - 2 * rows);
    Put16(&bytes[12], rows);
  }
};

struct Column {
  std::string name;
  unsigned number;
  unsigned variable_number;
  bool fixed;
  size_t fixed_offset;
};

struct Definition {
  std::vector<Column> columns;
  uint32_t usage_map = 0;
  size_t index_root_at = 0;  // where the primary key's first page is kept
};

Definition ReadDefinition(const Page& t) {
  Definition d;
  const size_t columns = U16(&t[45]);
  const uint32_t real_indexes = U32(&t[51]);
  d.usage_map = U32(&t[55]);
  size_t pos = 63 + 12 * real_indexes;
  for (size_t i = 0; i < columns; ++i, pos += 25) {
    d.columns.push_back({"", U16(&t[pos + 5]), U16(&t[pos + 7]), (t[pos + 15] & 0x01) != 0, U16(&t[pos + 21])});
  }
  for (Column& c : d.columns) {
    const size_t length = U16(&t[pos]);
    for (size_t k = 0; k < length; k += 2) c.name += static_cast<char>(t[pos + 2 + k]);
    pos += 2 + length;
  }
  if (real_indexes != 1) Fail("the template's Games table should have one index, its primary key");
  d.index_root_at = pos + 38;
  return d;
}

const Column& Find(const Definition& d, const std::string& name) {
  for (const Column& c : d.columns) {
    if (c.name == name) return c;
  }
  Fail("the template's Games table has no column " + name);
}

// big.mdb's rules for row i of `games` (FIXTURES.md).
struct Game {
  std::string name, filename, comment, zandrel;
};

Game GameNumber(size_t i, size_t games) {
  static const char* const folders[] = {"Disks\\", "Set A\\", ""};
  static const char* const extensions[] = {".adf", ".d64", ".zip"};
  static const char* const publishers[] = {"Publisher", "Northwind Soft", "Pixel Forge", "Tin Can Games"};
  static const std::string lorem =
      "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore et "
      "dolore magna aliqua. Ut enim ad minim veniam, quis nostrud exercitation u";
  char buf[256];
  Game g;
  g.zandrel = "Key=Value " + std::to_string(i);
  if (i > games) {
    g.name = i == games + 1 ? "Needle" : "Haystack";
    g.filename = i == games + 1 ? "Needle.adf" : "Sub\\Haystack.adf";
    g.comment = "Comment " + std::to_string(i);
    return g;
  }
  const size_t k = i - 1;
  std::snprintf(buf, sizeof buf, "Game %05zu", i);
  g.name = buf;
  std::snprintf(buf, sizeof buf, "%sG%05zu (%zu)(%s)[a]%s", folders[k % 3], i, 1990 + k % 10,
                publishers[(k / 9) % 4], extensions[(k / 3) % 3]);
  g.filename = buf;
  std::snprintf(buf, sizeof buf, "Comment for game %05zu: ", i);
  g.comment = (buf + lorem).substr(0, 200);
  return g;
}

// The fixed part of a row, the variable values and the null mask of the
// template's first Games row.
struct RowTemplate {
  std::string fixed;
  size_t variable_count = 0;
  std::string mask;
};

RowTemplate SplitRow(const std::string& row, size_t columns) {
  const auto* p = reinterpret_cast<const unsigned char*>(row.data());
  RowTemplate t;
  const size_t mask = (columns + 7) / 8;
  t.mask = row.substr(row.size() - mask);
  t.variable_count = U16(p + row.size() - mask - 2);
  const size_t first_offset = U16(p + row.size() - mask - 4);
  t.fixed = row.substr(0, first_offset);
  return t;
}

std::string MakeRow(const RowTemplate& t, const std::vector<std::string>& values) {
  std::string row = t.fixed;
  std::vector<size_t> offsets;
  for (const std::string& v : values) {
    offsets.push_back(row.size());
    row += v;
  }
  offsets.push_back(row.size());
  for (size_t k = offsets.size(); k-- > 0;) {
    unsigned char b[2];
    Put16(b, offsets[k]);
    row.append(reinterpret_cast<char*>(b), 2);
  }
  unsigned char count[2];
  Put16(count, values.size());
  row.append(reinterpret_cast<char*>(count), 2);
  return row + t.mask;
}

std::string IndexKey(uint32_t id) {
  const uint32_t bits = id ^ 0x80000000u;
  std::string key = "\x7F";
  for (int i = 0; i < 4; ++i) key += static_cast<char>(bits >> (24 - 8 * i));
  return key;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) Fail("usage: write_big_jet4 <big.mdb> <output.mdb> <games>");
  const size_t games = std::strtoul(argv[3], nullptr, 10);
  if (games < 1 || games > 2000000) Fail("games must lie between 1 and 2,000,000");
  std::ifstream in(argv[1], std::ios::binary);
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (file.size() < 3 * kPage || file.size() % kPage != 0 || file[0x14] != 1) Fail("the template is no Jet 4 file");
  std::vector<Page> pages;
  for (size_t at = 0; at < file.size(); at += kPage) pages.emplace_back(file.begin() + at, file.begin() + at + kPage);

  // Games: the definition page whose columns include Filename and GA_Id.
  uint32_t games_page = 0;
  Definition def;
  for (uint32_t n = 0; n < pages.size() && !games_page; ++n) {
    if (pages[n][0] != 0x02 || U32(&pages[n][4]) != 0) continue;
    const size_t columns = U16(&pages[n][45]);
    if (columns != 14) continue;
    Definition d = ReadDefinition(pages[n]);
    bool filename = false, id = false;
    for (const Column& c : d.columns) {
      filename = filename || c.name == "Filename";
      id = id || c.name == "GA_Id";
    }
    if (filename && id) {
      games_page = n;
      def = d;
    }
  }
  if (!games_page) Fail("the template has no Games table");
  const Column& id_column = Find(def, "GA_Id");
  const std::vector<unsigned> variable = {Find(def, "Name").variable_number, Find(def, "Filename").variable_number,
                                          Find(def, "FileToRun").variable_number,
                                          Find(def, "Comment").variable_number,
                                          Find(def, "V_Comment").variable_number,
                                          Find(def, "Zandrel").variable_number};
  for (size_t v = 0; v < variable.size(); ++v) {
    if (variable[v] != v) Fail("the template's variable columns are not in the expected order");
  }

  // Take the first row apart, then zero the old Games pages and their long values.
  const Page& map_row_page = pages[def.usage_map >> 8];
  const std::string map = RowOf(map_row_page, def.usage_map & 0xFF);
  if (map.size() < 5 || map[0] != 1) Fail("the template's Games usage map is not of the paged kind");
  const uint32_t map_page = U32(reinterpret_cast<const unsigned char*>(map.data()) + 1);
  RowTemplate row_template;
  bool have_template = false;
  for (Page& p : pages) {
    const bool index = (p[0] == 0x03 || p[0] == 0x04) && U32(&p[4]) == games_page;
    if (p[0] == 0x01 && U32(&p[4]) == games_page) {
      for (size_t r = 0; r < U16(&p[12]); ++r) {
        const std::string row = RowOf(p, r);
        if (!have_template) {
          row_template = SplitRow(row, def.columns.size());
          have_template = true;
        }
        // The comment's long value, when it has one.
        const auto* q = reinterpret_cast<const unsigned char*>(row.data());
        const size_t mask = (def.columns.size() + 7) / 8;
        const size_t comment_at = U16(q + row.size() - mask - 4 - 2 * 3);
        const uint32_t header = U32(q + comment_at);
        if (!(header & 0x80000000u)) std::fill(pages[U32(q + comment_at + 4) >> 8].begin(), pages[U32(q + comment_at + 4) >> 8].end(), 0);
      }
      std::fill(p.begin(), p.end(), 0);
    } else if (index) {
      std::fill(p.begin(), p.end(), 0);
    }
  }
  if (!have_template || row_template.variable_count != variable.size()) Fail("the template's Games rows look odd");

  // The other maps kept beside Games' (of its long values and index) describe
  // pages gone: emptied, and moved to the first free pages so that the
  // template's end is free for the new rows.
  auto is_free = [](const Page& p) { return std::all_of(p.begin(), p.end(), [](unsigned char b) { return b == 0; }); };
  Page& map_rows = pages[def.usage_map >> 8];
  for (size_t r = 0; r < U16(&map_rows[12]); ++r) {
    const size_t start = U16(&map_rows[kDataRows + 2 * r]) & 0x1FFF;
    const std::string other = RowOf(map_rows, r);
    if (r == (def.usage_map & 0xFF) || other.empty() || other[0] != 1) continue;
    for (size_t k = 0; 1 + 4 * k + 4 <= other.size(); ++k) {
      const uint32_t old_page = U32(&map_rows[start + 1 + 4 * k]);
      if (old_page == 0 || old_page >= pages.size() || pages[old_page][0] != 0x05) continue;
      uint32_t free_page = 3;
      while (free_page < old_page && !is_free(pages[free_page])) ++free_page;
      pages[free_page] = pages[old_page];
      std::fill(pages[free_page].begin() + 4, pages[free_page].end(), 0);
      std::fill(pages[old_page].begin(), pages[old_page].end(), 0);
      Put32(&map_rows[start + 1 + 4 * k], free_page);
    }
  }
  // The template's Games pages came last: new rows take their place.
  while (is_free(pages.back())) {
    pages.pop_back();
  }
  uint32_t next_page = static_cast<uint32_t>(pages.size());
  std::vector<Page> added;
  std::vector<uint32_t> data_pages;
  std::vector<std::pair<uint32_t, uint32_t>> keys;  // id, page << 8 | row
  RowPage data(next_page++, games_page, false);
  RowPage values(next_page++, 0, true);
  auto flush = [&](RowPage& page, bool long_values) {
    if (added.size() <= page.number - pages.size()) added.resize(page.number - pages.size() + 1);
    added[page.number - pages.size()] = page.bytes;
    if (!long_values) data_pages.push_back(page.number);
    page = RowPage(next_page++, games_page, long_values);
  };
  for (size_t i = 1; i <= games + 2; ++i) {
    const Game g = GameNumber(i, games);
    std::string comment;
    if (i <= games) {
      if (values.rows == kLongValuesPerPage) flush(values, true);
      const uint32_t where = values.Add(Compressed(g.comment));
      Append32(comment, static_cast<uint32_t>(g.comment.size() + 2) | 0x40000000u);
      Append32(comment, where);
      Append32(comment, 0);
    } else {
      comment = InlineMemo(Compressed(g.comment));
    }
    RowTemplate t = row_template;
    Put32(reinterpret_cast<unsigned char*>(t.fixed.data()) + 2 + id_column.fixed_offset, static_cast<uint32_t>(i));
    const std::string row = MakeRow(t, {Compressed(g.name), Compressed(g.filename), "", comment,
                                        InlineMemo(""), InlineMemo(Compressed(g.zandrel))});
    if (!data.Fits(row.size())) flush(data, false);
    keys.emplace_back(static_cast<uint32_t>(i), data.Add(row));
  }
  flush(data, false);
  flush(values, true);
  --next_page;  // the two empty pages flush left behind are not written
  --next_page;
  added.resize(next_page - pages.size());

  // The usage map's page: one bit a page.
  Page& bitmap = pages[map_page];
  if (bitmap[0] != 0x05) Fail("the template's usage map page is not a map page");
  std::fill(bitmap.begin() + 4, bitmap.end(), 0);
  for (uint32_t n : data_pages) {
    if (n >= (kPage - 4) * 8) Fail("too many pages for one map page");
    bitmap[4 + n / 8] |= static_cast<unsigned char>(1u << (n % 8));
  }
  Put32(&pages[games_page][16], static_cast<uint32_t>(games + 2));

  // The primary key, level by level: each entry is a key and its row, and
  // on nodes the child page after them.
  struct Entry {
    std::string key;
    uint32_t row;
    uint32_t child;
  };
  std::vector<Entry> level;
  for (const auto& [id, row] : keys) level.push_back({IndexKey(id), row, 0});
  bool leaves = true;
  for (;;) {
    const size_t per_page = leaves ? kLeafKeys : kNodeKeys;
    std::vector<Entry> parents;
    const size_t first_number = next_page;
    const size_t count = (level.size() + per_page - 1) / per_page;
    for (size_t k = 0; k < count; ++k) {
      Page p(kPage, 0);
      p[0] = leaves ? 0x04 : 0x03;
      p[1] = 0x01;
      Put32(&p[4], games_page);
      if (leaves && k > 0) Put32(&p[0x0C], static_cast<uint32_t>(first_number + k - 1));
      if (leaves && k + 1 < count) Put32(&p[0x10], static_cast<uint32_t>(first_number + k + 1));
      size_t pos = kIndexEntries;
      const size_t end = std::min(level.size(), (k + 1) * per_page);
      for (size_t e = k * per_page; e < end; ++e) {
        std::memcpy(&p[pos], level[e].key.data(), level[e].key.size());
        PutBig32(&p[pos + level[e].key.size()], level[e].row);
        pos += level[e].key.size() + 4;
        if (!leaves) {
          PutBig32(&p[pos], level[e].child);
          pos += 4;
        }
        const size_t bit = pos - kIndexEntries;
        p[kIndexBitmap + bit / 8] |= static_cast<unsigned char>(1u << (bit % 8));
      }
      Put16(&p[2], kPage - pos);
      added.push_back(p);
      parents.push_back({level[end - 1].key, level[end - 1].row, next_page++});
    }
    if (count == 1) {
      Put32(&pages[games_page][def.index_root_at], static_cast<uint32_t>(first_number));
      break;
    }
    level = std::move(parents);
    leaves = false;
  }

  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  for (const std::vector<Page>* list : {&pages, &added}) {
    for (const Page& p : *list) out.write(reinterpret_cast<const char*>(p.data()), static_cast<std::streamsize>(p.size()));
  }
  out.close();
  if (!out) Fail(std::string("cannot write ") + argv[2]);
  return 0;
}
