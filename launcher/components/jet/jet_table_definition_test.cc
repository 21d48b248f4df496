// Tests of table definitions: columns and names taken apart and put in
// column order, and definitions refused whose counts, names or page chains
// point outside what they hold, a looping chain among them.
#include "launcher/components/jet/jet_table_definition.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/test_folder.h"

namespace launcher {
namespace {

constexpr size_t kPage = 4096;

struct TestColumn {
  std::string name;
  unsigned char type;
  unsigned number;
  bool fixed;
  unsigned size;
};

// Low byte first, as the reader takes 16-bit values; higher bits are dropped. It overwrites in
// place, so `s` must already reach `at + 1`.
void Put16(std::string& s, size_t at, size_t v) {
  s[at] = static_cast<char>(v);
  s[at + 1] = static_cast<char>(v >> 8);
}

// A Jet 4 definition page of `columns`, continued on `next`.
std::string DefinitionPage(const std::vector<TestColumn>& columns, uint32_t next = 0, size_t stated_columns = 0) {
  std::string page(kPage, '\0');
  page[0] = 0x02;
  page[1] = 0x01;
  // The two halves make one 32-bit page number at byte 4, where ReadChain() looks for it; 0 ends
  // the chain.
  Put16(page, 4, next & 0xFFFF);
  Put16(page, 6, next >> 16);
  size_t variable = 0;
  for (const TestColumn& c : columns) variable += c.fixed ? 0 : 1;
  Put16(page, 43, variable);
  Put16(page, 45, stated_columns ? stated_columns : columns.size());
  // Records start right at 63 because the page states no indexes, whose entries would otherwise
  // come first.
  size_t at = 63, fixed_offset = 0, var_number = 0;
  for (const TestColumn& c : columns) {
    page[at] = static_cast<char>(c.type);
    page[at + 5] = static_cast<char>(c.number);
    Put16(page, at + 7, c.fixed ? 0 : var_number++);
    page[at + 15] = c.fixed ? 1 : 0;
    // Fixed columns are packed in record order: of kColumns, GA_Id gets offset 0 and, being 4
    // bytes long, puts FA at 4.
    Put16(page, at + 21, c.fixed ? fixed_offset : 0);
    Put16(page, at + 23, c.size);
    fixed_offset += c.fixed ? c.size : 0;
    at += 25;
  }
  // Names follow all the records, in record order. The length counts bytes, not characters: "FA"
  // is stored as 4, then 'F', 0, 'A', 0. The high bytes are the zeros already there, so names must
  // be ASCII.
  for (const TestColumn& c : columns) {
    Put16(page, at, 2 * c.name.size());
    at += 2;
    for (char ch : c.name) {
      page[at] = ch;
      at += 2;
    }
  }
  return page;
}

std::optional<JetTableDefinition> Read(const std::string& file, uint32_t page = 1) {
  platform::TestFolder t;
  t.Write("db.mdb", file);
  JetPages pages(platform::OpenTestInput(t / "db.mdb"), kPage,
                 static_cast<uint32_t>(file.size() / kPage));
  return ReadJetTableDefinition(pages, JetFormat::Jet4(), page);
}

// Record order and column numbers disagree here: Name is stored first but has number 1, so the
// sort by number has to bring GA_Id to the front.
const std::vector<TestColumn> kColumns = {
    {"Name", 0x0A, 1, false, 510}, {"GA_Id", 0x04, 0, true, 4}, {"FA", 0x01, 2, true, 0}};

TEST(JetTableDefinitionTest, ReadsColumnsInColumnOrder) {
  const std::optional<JetTableDefinition> def = Read(std::string(kPage, '\0') + DefinitionPage(kColumns));
  ASSERT_TRUE(def);
  ASSERT_EQ(def->columns.size(), 3u);
  EXPECT_EQ(def->columns[0].name, "GA_Id");
  EXPECT_TRUE(def->columns[0].fixed);
  EXPECT_EQ(def->columns[0].size, 4u);
  EXPECT_EQ(def->columns[1].name, "Name");
  EXPECT_EQ(def->columns[1].type, 0x0A);
  EXPECT_FALSE(def->columns[1].fixed);
  EXPECT_EQ(def->columns[2].name, "FA");
  EXPECT_EQ(def->columns[2].size, 0u);  // a Yes/No lives in the null mask
}

// Deleting a column leaves the stated count of variable columns as it was.
TEST(JetTableDefinitionTest, ReadsTablesThatLostColumns) {
  // One record is variable, so both counts pass; 6 even exceeds the three columns in all.
  for (size_t stated : {2, 6}) {
    std::string page = DefinitionPage(kColumns);
    Put16(page, 43, stated);
    const std::optional<JetTableDefinition> def = Read(std::string(kPage, '\0') + page);
    ASSERT_TRUE(def) << stated;
    EXPECT_EQ(def->columns.size(), 3u) << stated;
    EXPECT_EQ(def->variable_columns, stated);
  }
}

TEST(JetTableDefinitionTest, RefusesWhatPointsOutside) {
  const std::string header(kPage, '\0');
  std::string long_name = DefinitionPage(kColumns);
  // The length field sits at 138, and 5000 is more than the 3956 bytes left after it.
  Put16(long_name, 63 + 3 * 25, 5000);  // the first name runs past the definition
  std::string variable_count = DefinitionPage(kColumns);
  Put16(variable_count, 43, 0);  // while Name is a variable column
  std::string not_a_definition = DefinitionPage(kColumns);
  not_a_definition[0] = 0x01;
  // Of the stated column counts, 256 breaks the limit of 255, while 200 passes it but would need
  // 63 + 200 * 25 = 5063 bytes of a 4096-byte page. In the looping chain pages 1 and 2 name each
  // other, and it is refused once 64 pages have been read.
  const struct {
    const char* name;
    std::string file;
    uint32_t page;
  } cases[] = {
      {"no columns", header + DefinitionPage({}), 1},
      {"more columns than Jet allows", header + DefinitionPage(kColumns, 0, 256), 1},
      {"column records past the end", header + DefinitionPage(kColumns, 0, 200), 1},
      {"a name past the end", header + long_name, 1},
      {"a variable column count the records deny", header + variable_count, 1},
      {"not a definition page", header + not_a_definition, 1},
      {"the header page", header + DefinitionPage(kColumns), 0},
      {"past the file", header + DefinitionPage(kColumns), 2},
      {"continued on a page past the file", header + DefinitionPage(kColumns, 9), 1},
      {"continued on a data page", header + DefinitionPage(kColumns, 2) + not_a_definition, 1},
      {"a chain that loops", header + DefinitionPage(kColumns, 2) + DefinitionPage(kColumns, 1), 1},
  };
  for (const auto& c : cases) EXPECT_FALSE(Read(c.file, c.page)) << c.name;
}

}  // namespace
}  // namespace launcher
