/*
 * Checks the argument text, the clock's format and the environment lookup through the public
 * functions. The GetEnv test changes the process's own environment and clears it again at the end.
 */
#include "platform/program.h"

#include <gtest/gtest.h>
#include <stdlib.h>

namespace platform {
namespace {

TEST(ArgumentText, RebuildsWhatWasTyped) {
  struct Case {
    std::vector<std::string> args;
    std::string want;
  } cases[] = {
      {{}, ""},
      {{"db=Vantorra Amiga", "fn=x.adf"}, "db=\"Vantorra Amiga\" fn=x.adf"},
      {{"db=A", "id=3", "wait=1"}, "db=A id=3 wait=1"},
      {{"two words"}, "\"two words\""},
      {{"fn=tab\there"}, "fn=\"tab\there\""},
      {{"fn=a=b c"}, "fn=\"a=b c\""},
      {{"db=\"quoted already\""}, "db=\"quoted already\""},
      {{"db=has \"quote"}, "db=has \"quote"},
      {{""}, ""},
      {{"", "db=A"}, " db=A"},
      {{"fn=\xff\xfe bytes"}, "fn=\"\xff\xfe bytes\""},
  };
  // The row {"", "db=A"} expects a leading blank because the separator depends on the argument's
  // position, not on the text so far.
  for (const Case& c : cases) EXPECT_EQ(ArgumentText(c.args), c.want);
}

TEST(LocalTimeText, HasTheLogFormat) {
  std::string t = LocalTimeText();
  // Ten characters of date, a blank and eight of time; the assert also stops the test before a
  // shorter text is indexed.
  ASSERT_EQ(t.size(), 19u);
  for (size_t i : {4u, 7u}) EXPECT_EQ(t[i], '-');
  EXPECT_EQ(t[10], ' ');
  for (size_t i : {13u, 16u}) EXPECT_EQ(t[i], ':');
}

TEST(GetEnv, NamesIgnoreCaseWhenTheExactOneIsMissing) {
  setenv("VtTestComSpec", "/bin/mixed", 1);
  EXPECT_EQ(GetEnv("VtTestComSpec"), "/bin/mixed");
  EXPECT_EQ(GetEnv("VTTESTCOMSPEC"), "/bin/mixed");
  EXPECT_EQ(GetEnv("vttestcomspec"), "/bin/mixed");
  setenv("VTTESTCOMSPEC", "/bin/upper", 1);
  EXPECT_EQ(GetEnv("VTTESTCOMSPEC"), "/bin/upper");  // the exact name wins
  EXPECT_EQ(GetEnv("VtTestComSpec"), "/bin/mixed");
  // One letter short: the whole name must match, not just its beginning.
  EXPECT_EQ(GetEnv("VtTestComSpe"), "");
  EXPECT_EQ(GetEnv("VtTestComSpec=/bin"), "");
  EXPECT_EQ(GetEnv(""), "");
  unsetenv("VtTestComSpec");
  unsetenv("VTTESTCOMSPEC");
}

}  // namespace
}  // namespace platform
