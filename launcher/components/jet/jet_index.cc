// Index definitions and B-tree walks of Jet 4 files; see jet_index.h.
#include "launcher/components/jet/jet_index.h"


namespace launcher {

namespace {

// Table definition page.
constexpr unsigned char kTableDefinitionPage = 0x02;
constexpr size_t kNextDefinitionPage = 4;
constexpr size_t kDefinitionLength = 8;
constexpr size_t kColumnCount = 45;
constexpr size_t kRealIndexCount = 51;
constexpr size_t kRealIndexCountsStart = 63;
constexpr size_t kRealIndexCountSize = 12;
constexpr size_t kColumnEntrySize = 25;
constexpr size_t kRealIndexSize = 52;
constexpr size_t kIndexColumns = 10;
constexpr size_t kIndexFirstPage = 38;
constexpr size_t kIndexFlags = 46;
constexpr unsigned char kIndexUnique = 0x01;
constexpr unsigned kNoColumn = 0xFFFF;

// Index pages.
constexpr unsigned char kIndexNodePage = 0x03;
constexpr unsigned char kIndexLeafPage = 0x04;
constexpr size_t kOwnerTable = 4;
constexpr size_t kTailPage = 0x14;
constexpr size_t kPrefixLength = 0x18;
constexpr size_t kEntryEndsBitmap = 0x1B;
constexpr size_t kFirstEntry = 0x1E0;
constexpr size_t kRowPointerSize = 4;
constexpr size_t kChildPointerSize = 4;
// Far deeper than 2^24 pages of keys can make a tree; a loop ends here.
constexpr int kMaxDepth = 8;

size_t ReadU16(const unsigned char* p) { return static_cast<size_t>(p[0] | (p[1] << 8)); }

uint32_t ReadU32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

uint32_t ReadBigEndian32(const unsigned char* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

// One entry of an index page: its bytes after the prefix it shares with the
// page's first entry, which holds that prefix itself.
struct Entry {
  const unsigned char* shared;  // the first entry of the page
  const unsigned char* own;
  size_t prefix;
  size_t own_size;

  size_t size() const { return prefix + own_size; }
  unsigned char at(size_t i) const { return i < prefix ? shared[i] : own[i - prefix]; }

  int CompareKey(const std::string& key) const {
    for (size_t i = 0; i < key.size(); ++i) {
      const unsigned char a = at(i), b = static_cast<unsigned char>(key[i]);
      if (a != b) return a < b ? -1 : 1;
    }
    return 0;
  }
  uint32_t BigEndian32(size_t i) const {
    const unsigned char bytes[] = {at(i), at(i + 1), at(i + 2), at(i + 3)};
    return ReadBigEndian32(bytes);
  }
};

enum class Step { kFound, kDescend, kAbsent, kDoubt };

// Looks for `key` on one index page: the row pointer of a leaf entry, or the
// child of a node entry to follow next.
Step SearchPage(const unsigned char* p, size_t page_size, const std::string& key, uint32_t* result) {
  const bool leaf = p[0] == kIndexLeafPage;
  const size_t pointers = leaf ? kRowPointerSize : kRowPointerSize + kChildPointerSize;
  const size_t prefix = ReadU16(p + kPrefixLength);
  if (prefix > key.size()) return Step::kDoubt;
  size_t entry_start = kFirstEntry;
  const unsigned char* first = nullptr;
  for (size_t pos = kFirstEntry + 1; pos < page_size; ++pos) {
    const size_t bit = pos - kFirstEntry;
    if (!(p[kEntryEndsBitmap + bit / 8] & (1u << (bit % 8)))) continue;
    Entry e{first, p + entry_start, first ? prefix : 0, pos - entry_start};
    if (!first) {
      if (e.own_size < prefix) return Step::kDoubt;
      first = p + entry_start;
    }
    entry_start = pos;
    if (e.size() != key.size() + pointers) return Step::kDoubt;
    const int order = e.CompareKey(key);
    if (leaf) {
      if (order > 0) return Step::kAbsent;
      if (order == 0) {
        *result = e.BigEndian32(key.size());
        return Step::kFound;
      }
    } else if (order >= 0) {
      // A node entry holds the last key of its child.
      *result = e.BigEndian32(key.size() + kRowPointerSize);
      return Step::kDescend;
    }
  }
  if (leaf) return Step::kAbsent;
  // Keys past the last entry live under the node's tail page.
  *result = ReadU32(p + kTailPage);
  return *result != 0 ? Step::kDescend : Step::kAbsent;
}

}  // namespace

std::vector<JetIndexDefinition> ReadJet4UniqueIndexes(const unsigned char* tdef, size_t page_size) {
  std::vector<JetIndexDefinition> out;
  if (page_size <= kRealIndexCountsStart || tdef[0] != kTableDefinitionPage) return out;
  if (ReadU32(tdef + kNextDefinitionPage) != 0) return out;
  const uint64_t end = kDefinitionLength + static_cast<uint64_t>(ReadU32(tdef + kDefinitionLength));
  if (end > page_size || end < kRealIndexCountsStart) return out;
  const size_t columns = ReadU16(tdef + kColumnCount);
  const uint32_t real_indexes = ReadU32(tdef + kRealIndexCount);
  if (columns == 0 || columns > 255 || real_indexes == 0 || real_indexes > 64) return out;

  uint64_t pos = kRealIndexCountsStart + real_indexes * kRealIndexCountSize + columns * kColumnEntrySize;
  for (size_t i = 0; i < columns; ++i) {
    if (pos + 2 > end) return out;
    pos += 2 + ReadU16(tdef + pos);
  }
  if (pos + real_indexes * kRealIndexSize > end) return out;
  for (uint32_t r = 0; r < real_indexes; ++r, pos += kRealIndexSize) {
    const unsigned char* entry = tdef + pos;
    unsigned key_columns = 0;
    JetIndexDefinition definition;
    bool ascending = true;
    for (size_t k = 0; k < kIndexColumns; ++k) {
      const unsigned column = static_cast<unsigned>(ReadU16(entry + 4 + 3 * k));
      if (column == kNoColumn) continue;
      ++key_columns;
      definition.column_number = column;
      ascending = entry[4 + 3 * k + 2] != 0;
    }
    definition.first_page = ReadU32(entry + kIndexFirstPage);
    if (key_columns == 1 && ascending && (entry[kIndexFlags] & kIndexUnique) && definition.first_page != 0) {
      out.push_back(definition);
    }
  }
  return out;
}

std::string Jet4LongIntegerKey(int32_t value) {
  // A flag byte for "not null, ascending", then the value big-endian with its
  // sign bit flipped, so that bytes sort as the numbers do.
  const uint32_t bits = static_cast<uint32_t>(value) ^ 0x80000000u;
  return std::string{'\x7F', static_cast<char>(bits >> 24), static_cast<char>(bits >> 16),
                     static_cast<char>(bits >> 8), static_cast<char>(bits)};
}

std::optional<uint32_t> FindJet4IndexEntry(const std::function<const unsigned char*(uint32_t)>& page,
                                           size_t page_size, uint32_t table_page, uint32_t root,
                                           const std::string& key) {
  if (page_size <= kFirstEntry || key.empty()) return std::nullopt;
  uint32_t current = root;
  for (int depth = 0; depth < kMaxDepth && current != 0; ++depth) {
    const unsigned char* p = page(current);
    if (!p || (p[0] != kIndexNodePage && p[0] != kIndexLeafPage) || ReadU32(p + kOwnerTable) != table_page) {
      return std::nullopt;
    }
    uint32_t next = 0;
    switch (SearchPage(p, page_size, key, &next)) {
      case Step::kFound:
        return next;
      case Step::kDescend:
        current = next;
        break;
      case Step::kAbsent:
      case Step::kDoubt:
        return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace launcher
