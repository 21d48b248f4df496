/*
 * Checks that a name of up to kBoxNameMax bytes comes back unchanged and that a longer one keeps
 * its two ends around "...". The second test slides multi-byte characters over both cuts to show
 * that none is split.
 */
#include "jobrunner/box_name.h"

#include <gtest/gtest.h>

namespace jobrunner {
namespace {

TEST(BoxName, KeepsShortNamesAndShowsBothEndsOfLongOnes) {
  std::string longest(kBoxNameMax, 'a');
  EXPECT_EQ(BoxName(""), "");
  EXPECT_EQ(BoxName(longest), longest);

  std::string huge = "C:\\Start\\" + std::string(10 << 20, 'x') + "\\End.exe";
  std::string shown = BoxName(huge);
  // Beside the dots 257 of the 260 bytes are left, 128 for the start and 129 for the end. ASCII
  // text never shifts a cut, so the limit is filled exactly.
  EXPECT_EQ(shown.size(), kBoxNameMax);
  EXPECT_EQ(shown.substr(0, 9), "C:\\Start\\");
  EXPECT_EQ(shown.substr(shown.size() - 8), "\\End.exe");
  EXPECT_NE(shown.find("x...x"), std::string::npos) << shown;
}

TEST(BoxName, CutsBetweenCharacters) {
  // Two-, three- and four-byte characters across both cuts, at every offset.
  for (const std::string ch : {"\xC3\x9C", "\xE2\x82\xAC", "\xF0\x9F\x8E\xAE"}) {
    for (size_t pad = 0; pad < ch.size(); ++pad) {
      // The pad shifts the characters against the cut at byte 128: with two-byte characters, pad 1
      // puts a continuation byte there and the head shrinks to 127.
      std::string name = std::string(pad, 'p');
      while (name.size() < 2 * kBoxNameMax) name += ch;
      std::string shown = BoxName(name);
      EXPECT_LE(shown.size(), kBoxNameMax);
      size_t dots = shown.find("...");
      ASSERT_NE(dots, std::string::npos);
      std::string head = shown.substr(0, dots);
      std::string tail = shown.substr(dots + 3);
      EXPECT_EQ(name.compare(0, head.size(), head), 0);
      EXPECT_EQ(name.compare(name.size() - tail.size(), tail.size(), tail), 0);
      EXPECT_EQ((head.size() - pad) % ch.size(), 0u) << "head splits a character, pad " << pad;
      EXPECT_EQ(tail.size() % ch.size(), 0u) << "tail splits a character, pad " << pad;
    }
  }
  // Bytes that are not UTF-8 are cut all the same.
  EXPECT_LE(BoxName(std::string(1000, '\x80')).size(), kBoxNameMax);
}

}  // namespace
}  // namespace jobrunner
