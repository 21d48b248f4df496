// Tests of reading usage maps: on every table of the fixtures the pages come
// in the order libmdb gives them, and maps that point nowhere give no answer.
#include "launcher/components/jet/jet_usage_map.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/test_folder.h"

#ifndef _WIN32
#include <mdbtools.h>
#endif

namespace launcher {
namespace {

constexpr size_t kPageSize = 4096;

TEST(JetUsageMapTest, GivesThePagesLibmdbGives) {
#ifdef _WIN32
  GTEST_SKIP() << "libmdb, the second reader, does not build for Windows";
#else
  size_t tables = 0;
  for (const char* name : {"games.mdb", "big.mdb", "config-empty.mdb", "no-config.mdb"}) {
    const std::string path = std::string(FIXTURES_DIR) + "/" + name;
    const std::string file = platform::ReadHostFile(path);
    // Only whole pages are served: a partial page at the end of the file counts as missing, so
    // 4096 bytes can be read behind each pointer handed out. The pointers lead into `file`, which
    // must outlive the calls.
    auto page = [&](uint32_t n) -> const unsigned char* {
      if (n >= file.size() / kPageSize) return nullptr;
      return reinterpret_cast<const unsigned char*>(file.data()) + static_cast<size_t>(n) * kPageSize;
    };
    MdbHandle* mdb = mdb_open(path.c_str(), MDB_NOFLAGS);
    ASSERT_NE(mdb, nullptr);
    ASSERT_TRUE(mdb_read_catalog(mdb, MDB_TABLE));
    for (guint t = 0; t < mdb->catalog->len; ++t) {
      auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, t));
      if (entry->object_type != MDB_TABLE) continue;
      MdbTableDef* def = mdb_read_table(entry);
      ASSERT_NE(def, nullptr);
      const std::string_view map(reinterpret_cast<const char*>(def->usage_map), def->map_sz);
      std::vector<uint32_t> ours, theirs;
      // Page 0 serves both as the starting point and as the end mark, so each page found becomes
      // the next `after` until 0 comes back. The check that pages strictly ascend also keeps a
      // wrong answer from looping forever.
      for (uint32_t after = 0;;) {
        const std::optional<uint32_t> next = NextUsedPage(map, after, kPageSize, page);
        ASSERT_TRUE(next) << name << " " << entry->object_name;
        if (*next == 0) break;
        ASSERT_GT(*next, after);
        ours.push_back(after = *next);
      }
      for (guint32 after = 0;;) {
        // The second reader is driven by the same steps, from the same map bytes, so both lists
        // can be compared whole, order included.
        const gint32 next = mdb_map_find_next(mdb, def->usage_map, static_cast<unsigned>(def->map_sz), after);
        ASSERT_GE(next, 0);
        if (next == 0) break;
        theirs.push_back(after = static_cast<guint32>(next));
      }
      EXPECT_EQ(ours, theirs) << name << " " << entry->object_name;
      ++tables;
      mdb_free_tabledef(def);
    }
    mdb_close(mdb);
  }
  // Without this, fixtures that list no tables would let the test pass having compared nothing.
  EXPECT_GT(tables, 10u);
#endif
}

TEST(JetUsageMapTest, MapsThatPointNowhere) {
  std::vector<unsigned char> map_page(kPageSize);
  // The bitmap of a map page starts at byte 4, lowest bit first: 0x06 sets bits 1 and 2.
  map_page[4] = 0x06;  // pages 1 and 2
  auto page = [&](uint32_t n) -> const unsigned char* { return n == 7 ? map_page.data() : nullptr; };
  // An inline map is a kind byte, a little-endian first page and a bitmap: first page 0x10 with
  // bits 0x05 gives 0x10 and 0x12. A paged map lists 4-byte page numbers after the kind, 0
  // standing for an empty entry. Each entry covers (4096 - 4) * 8 = 32736 pages, so bit 1 under
  // the second entry is page 32737. Lengths are passed explicitly because the literals hold zero
  // bytes.
  const struct {
    const char* name;
    std::string map;
    uint32_t after;
    std::optional<uint32_t> next;
  } cases[] = {
      {"empty", "", 0, std::nullopt},
      {"unknown kind", std::string("\x02\0\0\0\0\xFF", 6), 0, std::nullopt},
      {"inline, too short", std::string("\x00\x01", 2), 0, std::nullopt},
      {"inline", std::string("\x00\x10\0\0\0\x05", 6), 0, 0x10},
      {"inline, after the first", std::string("\x00\x10\0\0\0\x05", 6), 0x10, 0x12},
      {"inline, none left", std::string("\x00\x10\0\0\0\x05", 6), 0x12, 0},
      {"inline, past the last page there can be", std::string("\x00\xFF\xFF\xFF\xFF\x03", 6), 0xFFFFFFFFu, std::nullopt},
      {"paged", std::string("\x01\x07\0\0\0", 5), 0, 1},
      {"paged, after the first", std::string("\x01\x07\0\0\0", 5), 1, 2},
      {"paged, empty entries skipped", std::string("\x01\0\0\0\0\x07\0\0\0", 9), 0, 32736 + 1},
      {"paged, map page missing", std::string("\x01\x08\0\0\0", 5), 0, std::nullopt},
      {"paged, past its last map page", std::string("\x01\x07\0\0\0", 5), 0xFFFFFFF0u, 0},
  };
  // Comparing optionals keeps "no more pages" (0) apart from "no answer" (nullopt).
  for (const auto& c : cases) EXPECT_EQ(NextUsedPage(c.map, c.after, kPageSize, page), c.next) << c.name;
}

}  // namespace
}  // namespace launcher
