/*
 * Checks the help text for two program names: its size, tabs, line breaks and a few key passages,
 * so that an accidental change to the spacing shows up.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "launcher/launcher.h"

namespace launcher {
namespace {

TEST(UsageText, IsTheFixedHelp) {
  const std::string t = UsageText("Quorvel.exe");
  EXPECT_EQ(t.size(), 956u);
  EXPECT_EQ(std::count(t.begin(), t.end(), '\t'), 31);
  size_t breaks = 0;
  // The search goes on after both characters of the pair just found.
  for (size_t i = t.find("\r\n"); i != std::string::npos; i = t.find("\r\n", i + 2)) ++breaks;
  EXPECT_EQ(breaks, 19u);
  // The first \n must belong to the first \r\n pair.
  EXPECT_EQ(t.find('\n'), t.find("\r\n") + 1);
  EXPECT_TRUE(t.ends_with("before quitting."));
  EXPECT_NE(t.find("e.g.  Quorvel.exe db=\"Vantorra Amiga\" fn=Cannon_Fodder.adf emu=2 wait=1\r\n"),
            std::string::npos);
  EXPECT_NE(t.find("\r\nwait=1\t\t\tOptional."), std::string::npos);
}

// Where the program is not "Quorvel.exe", the usage names it as it is.
TEST(UsageText, NamesTheProgramAsItIs) {
  const std::string t = UsageText("Quorvel");
  EXPECT_TRUE(t.starts_with("Quorvel db=<db name> [id=<game id>|fn=<game filename>]")) << t;
  EXPECT_NE(t.find("\r\ne.g.  Quorvel db=\"Vantorra Amiga\" fn=Cannon_Fodder.adf"), std::string::npos) << t;
  EXPECT_EQ(t.find(".exe"), std::string::npos) << t;
  // The name appears twice and ".exe" has 4 characters, so the text is 8 shorter: 948 against 956.
  EXPECT_EQ(t.size(), UsageText("Quorvel.exe").size() - 2 * 4);
}

}  // namespace
}  // namespace launcher
