/*
 * Checks that the last slash is cut off except where it is the root.
 */
#include "platform/host_path.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(HostParentFolderTest, KeepsTheRoot) {
  EXPECT_EQ(HostParentFolder("/games/a b/x.adf"), "/games/a b");
  EXPECT_EQ(HostParentFolder("/x.adf"), "/");
}

}  // namespace
}  // namespace platform
