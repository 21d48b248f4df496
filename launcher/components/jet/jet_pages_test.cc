#include "launcher/components/jet/jet_pages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/test_folder.h"

namespace launcher {
namespace {

constexpr size_t kPageSize = 4096;

// Each page filled with its own number, so a wrong page is seen at once.
std::string NumberedPages(uint32_t count) {
  std::string bytes;
  for (uint32_t p = 0; p < count; ++p) bytes.append(kPageSize, static_cast<char>('A' + p % 50));
  return bytes;
}

bool IsPage(const unsigned char* bytes, uint32_t page) {
  if (!bytes) return false;
  for (size_t i = 0; i < kPageSize; i += 509) {
    if (bytes[i] != static_cast<unsigned char>('A' + page % 50)) return false;
  }
  return bytes[kPageSize - 1] == static_cast<unsigned char>('A' + page % 50);
}

TEST(JetPages, EveryAccessPatternGetsTheRightPage) {
  platform::TestFolder t;
  constexpr uint32_t kCount = 100;
  t.Write("db.mdb", NumberedPages(kCount));
  JetPages pages(platform::OpenTestInput(t / "db.mdb"), kPageSize, kCount);
  std::vector<uint32_t> order;
  for (uint32_t p = 0; p < kCount; ++p) order.push_back(p);         // a scan
  for (uint32_t p = 1; p < kCount; p += 3) order.push_back(p);      // interleaved
  for (uint32_t p = kCount; p-- > 0;) order.push_back(p);           // backwards
  for (uint32_t p : {5u, 77u, 6u, 78u, 40u, 99u, 0u, 98u, 41u}) order.push_back(p);  // jumps
  for (uint32_t p : order) ASSERT_TRUE(IsPage(pages.Page(p), p)) << "page " << p;
  EXPECT_EQ(pages.Page(kCount), nullptr);
  EXPECT_EQ(pages.Page(UINT32_MAX), nullptr);
}

TEST(JetPages, PagesMissingFromTheFileAreNotHandedOut) {
  platform::TestFolder t;
  t.Write("db.mdb", NumberedPages(10) + std::string(100, 'x'));  // the last page cut short
  // The header claimed more pages than the file holds.
  JetPages pages(platform::OpenTestInput(t / "db.mdb"), kPageSize, 12);
  EXPECT_TRUE(IsPage(pages.Page(9), 9));
  EXPECT_EQ(pages.Page(10), nullptr);
  EXPECT_EQ(pages.Page(11), nullptr);
  // A scan reading ahead over the end still gets the pages that are there.
  JetPages scan(platform::OpenTestInput(t / "db.mdb"), kPageSize, 12);
  for (uint32_t p = 0; p < 10; ++p) EXPECT_TRUE(IsPage(scan.Page(p), p)) << p;
}

// A scan asks for the runs its usage map plans; whatever a run reads, each
// page asked for afterwards is the right one, and runs end at the file's end
// and at the longest read there is.
TEST(JetPages, RunsReadTheirPagesAtOnce) {
  platform::TestFolder t;
  constexpr uint32_t kCount = 60;
  t.Write("db.mdb", NumberedPages(kCount));
  const struct {
    const char* name;
    uint32_t first, count;
  } cases[] = {
      {"one page", 3, 1},
      {"a whole run", 10, JetPages::kRunPages},
      {"longer than a run", 20, 3 * JetPages::kRunPages},
      {"over the end", kCount - 4, 10},
      {"the last page", kCount - 1, 1},
      {"past the end", kCount, 4},
      {"nothing", 7, 0},
  };
  for (const auto& c : cases) {
    JetPages pages(platform::OpenTestInput(t / "db.mdb"), kPageSize, kCount);
    pages.ReadRun(c.first, c.count);
    // Every page of the run, then the pages around it, some twice.
    for (uint32_t p = c.first; p < c.first + c.count + 2 && p < kCount; ++p) {
      ASSERT_TRUE(IsPage(pages.Page(p), p)) << c.name << ", page " << p;
    }
    const uint32_t inside = std::min(c.first, kCount - 1);
    for (uint32_t p : {0u, inside, kCount - 1, inside / 2}) ASSERT_TRUE(IsPage(pages.Page(p), p)) << c.name;
    // A run read again, or one inside it, changes nothing.
    pages.ReadRun(c.first, c.count);
    pages.ReadRun(c.first + 1, 1);
    EXPECT_TRUE(IsPage(pages.Page(inside), inside)) << c.name;
    EXPECT_EQ(pages.Page(kCount), nullptr) << c.name;
  }
}

TEST(JetPages, RunsOverMissingPagesKeepWhatIsThere) {
  platform::TestFolder t;
  t.Write("db.mdb", NumberedPages(10) + std::string(100, 'x'));
  JetPages pages(platform::OpenTestInput(t / "db.mdb"), kPageSize, 12);
  pages.ReadRun(6, 6);
  for (uint32_t p = 6; p < 10; ++p) EXPECT_TRUE(IsPage(pages.Page(p), p)) << p;
  EXPECT_EQ(pages.Page(10), nullptr);
  pages.ReadRun(10, 2);
  EXPECT_EQ(pages.Page(10), nullptr);
  EXPECT_TRUE(IsPage(pages.Page(9), 9));
}

}  // namespace
}  // namespace launcher
