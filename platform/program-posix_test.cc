/*
 * Checks GetEnv's order on POSIX: exact name first, then any case, else "".
 */
#include "platform/program.h"

#include <gtest/gtest.h>
#include <stdlib.h>

namespace platform {
namespace {

TEST(GetEnv, NamesIgnoreCaseWhenTheExactOneIsMissing) {
  setenv("VtTestComSpec", "/bin/mixed", 1);
  EXPECT_EQ(GetEnv("VtTestComSpec"), "/bin/mixed");
  EXPECT_EQ(GetEnv("VTTESTCOMSPEC"), "/bin/mixed");
  EXPECT_EQ(GetEnv("vttestcomspec"), "/bin/mixed");
  // From here both spellings exist, so each must find its own value.
  setenv("VTTESTCOMSPEC", "/bin/upper", 1);
  EXPECT_EQ(GetEnv("VTTESTCOMSPEC"), "/bin/upper");  // the exact name wins
  EXPECT_EQ(GetEnv("VtTestComSpec"), "/bin/mixed");
  EXPECT_EQ(GetEnv("VtTestComSpe"), "");
  EXPECT_EQ(GetEnv("VtTestComSpec=/bin"), "");
  EXPECT_EQ(GetEnv(""), "");
  // The environment belongs to the whole process, so later tests would see leftovers.
  unsetenv("VtTestComSpec");
  unsetenv("VTTESTCOMSPEC");
}

}  // namespace
}  // namespace platform
