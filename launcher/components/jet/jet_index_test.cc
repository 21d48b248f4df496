// Tests of index lookups on the primary key of the 20,002-game fixture: every
// id leads to its row, absent ids to nothing, and damaged index pages to no
// answer rather than a wrong one or an endless walk.
#include "launcher/components/jet/jet_index.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <string>
#include <vector>

#include "launcher/components/jet/jet_rows.h"

#include "platform/test_folder.h"

namespace launcher {
namespace {

constexpr size_t kPageSize = 4096;
constexpr uint32_t kGamesDefinition = 28;  // of Games, in both fixtures below
constexpr uint32_t kPrimaryKeyRoot = 30;
constexpr uint32_t kTailLeaf = 117;        // big.mdb: the keys after the root's last entry

std::string ReadFile(const std::string& name) {
  return platform::ReadHostFile(std::string(FIXTURES_DIR) + "/" + name);
}

class JetIndexTest : public ::testing::Test {
 protected:
  void SetUp() override { file_ = ReadFile("big.mdb"); }

  const unsigned char* Page(uint32_t page) const {
    if (page >= file_.size() / kPageSize) return nullptr;
    return reinterpret_cast<const unsigned char*>(file_.data()) + static_cast<size_t>(page) * kPageSize;
  }
  unsigned char* MutablePage(uint32_t page) {
    return reinterpret_cast<unsigned char*>(file_.data()) + static_cast<size_t>(page) * kPageSize;
  }

  std::optional<uint32_t> Find(int32_t id) const {
    return FindJet4IndexEntry([this](uint32_t page) { return Page(page); }, kPageSize, kGamesDefinition,
                              kPrimaryKeyRoot, Jet4LongIntegerKey(id));
  }

  // GA_Id of the row an entry points to: the first fixed column.
  std::optional<int32_t> IdAt(uint32_t page_row) const {
    const unsigned char* p = Page(page_row >> 8);
    if (!p) return std::nullopt;
    const std::optional<JetRow> row = FindJetRow(p, kPageSize, 12, page_row & 0xFF);
    if (!row || row->size < 6) return std::nullopt;
    const unsigned char* v = p + row->start + 2;
    return static_cast<int32_t>(v[0] | (v[1] << 8) | (v[2] << 16) | (static_cast<uint32_t>(v[3]) << 24));
  }

  std::string file_;
};

TEST_F(JetIndexTest, ReadsThePrimaryKeyDefinition) {
  const std::vector<JetIndexDefinition> indexes = ReadJet4UniqueIndexes(Page(kGamesDefinition), kPageSize);
  ASSERT_EQ(indexes.size(), 1u);
  EXPECT_EQ(indexes[0].column_number, 0u);  // GA_Id
  EXPECT_EQ(indexes[0].first_page, kPrimaryKeyRoot);
  // Not a table definition, or one said to go on on another page.
  EXPECT_TRUE(ReadJet4UniqueIndexes(Page(kPrimaryKeyRoot), kPageSize).empty());
  MutablePage(kGamesDefinition)[4] = 99;
  EXPECT_TRUE(ReadJet4UniqueIndexes(Page(kGamesDefinition), kPageSize).empty());
}

TEST_F(JetIndexTest, KeysSortAsTheNumbers) {
  const int32_t values[] = {INT32_MIN, -70000, -256, -1, 0, 1, 255, 256, 20002, INT32_MAX};
  for (size_t i = 0; i + 1 < std::size(values); ++i) {
    EXPECT_LT(Jet4LongIntegerKey(values[i]), Jet4LongIntegerKey(values[i + 1])) << values[i];
  }
  EXPECT_EQ(Jet4LongIntegerKey(1), std::string("\x7F\x80\x00\x00\x01", 5));
}

TEST_F(JetIndexTest, EveryIdLeadsToItsRow) {
  for (int32_t id = 1; id <= 20002; ++id) {
    const std::optional<uint32_t> entry = Find(id);
    ASSERT_TRUE(entry) << id;
    ASSERT_EQ(IdAt(*entry), id);
  }
  for (int32_t absent : {INT32_MIN, -1, 0, 20003, INT32_MAX}) EXPECT_FALSE(Find(absent)) << absent;

  // The largest possible id, in the small fixture.
  file_ = ReadFile("games.mdb");
  const std::optional<uint32_t> entry = Find(INT32_MAX);
  ASSERT_TRUE(entry);
  EXPECT_EQ(IdAt(*entry), INT32_MAX);
}

TEST_F(JetIndexTest, DamagedPagesGiveNoAnswer) {
  const struct {
    const char* name;
    void (*damage)(unsigned char* root, unsigned char* tail);
    int32_t id;
  } cases[] = {
      {"root is not an index page", [](unsigned char* root, unsigned char*) { root[0] = 0x01; }, 500},
      {"root belongs to another table", [](unsigned char* root, unsigned char*) { root[4] = 99; }, 500},
      {"prefix longer than a key", [](unsigned char* root, unsigned char*) { root[0x18] = 9; }, 500},
      {"entries of one byte each", [](unsigned char* root, unsigned char*) { std::fill(root + 0x1B, root + 0x1E0, 0xFF); }, 500},
      {"child is the root again",
       [](unsigned char* root, unsigned char*) {
         root[0x1E0 + 9] = 0, root[0x1E0 + 10] = 0, root[0x1E0 + 11] = 0, root[0x1E0 + 12] = 30;
       },
       500},
      {"tail is the root again", [](unsigned char* root, unsigned char*) { root[0x14] = 30; }, 20002},
      {"tail page beyond the file", [](unsigned char* root, unsigned char*) { root[0x16] = 0x7F; }, 20002},
      {"leaf holds no entries", [](unsigned char*, unsigned char* tail) { std::fill(tail + 0x1B, tail + 0x1E0, 0); }, 20002},
  };
  const std::string intact = file_;
  for (const auto& c : cases) {
    file_ = intact;
    c.damage(MutablePage(kPrimaryKeyRoot), MutablePage(kTailLeaf));
    EXPECT_FALSE(Find(c.id)) << c.name;
  }
}

}  // namespace
}  // namespace launcher
