#include "platform/tree_beneath.h"

#include <gtest/gtest.h>

#include "platform/test_folder.h"
#include "platform/test_system.h"

namespace platform {
namespace {

// A folder the walk cannot look into may hide files: it is named, never
// passed over in silence.
TEST(FilesBeneath, NamesWhatItCannotLookInto) {
  SKIP_ON_WINDOWS("mode bits are POSIX's");
  if (RunningAsRoot()) GTEST_SKIP() << "root looks into a folder without permission";
  TestFolder t;
  t.Write("game/open/a", "a");
  t.Write("game/locked/b", "b");
  ASSERT_TRUE(SetMode(t / "game/locked", 0));
  std::vector<std::string> unreadable;
  EXPECT_EQ(FilesBeneath(t / "game", &unreadable), std::vector<std::string>{"open/a"});
  EXPECT_EQ(unreadable, std::vector<std::string>{"locked"});
}

}  // namespace
}  // namespace platform
