/*
 * Checks the ini parser by feeding it whole texts and comparing what lookups return. Three tests
 * go through ProfileValue, which parses the text again for each lookup; the last one keeps a
 * single Profile and asks it for section and key names.
 */
#include "platform/private_profile.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(ProfileValue, ReadsLikeWindows) {
  const std::string ini =
      "; comment\r\n"
      "top=before any section\r\n"
      "[General]\r\n"
      "  ReZipGames =  1  \r\n"
      "Quoted=\"  spaced  \"\r\n"
      "Single='x'\r\n"
      ";ReZipAsk=0\r\n"
      "ReZipAsk=1\r\n"
      "ReZipAsk=0\r\n"
      "Empty=\r\n"
      "novalue\r\n"
      "[ general ]\r\n"
      "Other=second section of the same name\r\n"
      "[Игры]\r\n"
      "Ǆ=cyrillic section, Latin Extended key\r\n"
      "[Paths]\n"
      "Tembrel=C:\\Temp\\Tembrel\n";
  // The optional tells an empty value from a missing one: "Empty=" gives "", while "novalue" has
  // no "=" and gives nullopt.
  struct Case {
    const char* section;
    const char* key;
    std::optional<std::string> want;
  } cases[] = {
      {"General", "ReZipGames", "1"},
      {"general", "rezipgames", "1"},
      {"General", "Quoted", "  spaced  "},
      {"General", "Single", "x"},
      {"General", "ReZipAsk", "1"},  // first key wins, comment skipped
      {"General", "Empty", ""},
      {"General", "novalue", std::nullopt},
      {"General", "Other", std::nullopt},  // only the first section counts
      {"General", "top", std::nullopt},
      {"Paths", "Tembrel", "C:\\Temp\\Tembrel"},  // LF line ends
      {"Missing", "x", std::nullopt},
      {"игры", "ǆ", "cyrillic section, Latin Extended key"},  // names of every script ignore case
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProfileValue(ini, c.section, c.key), c.want) << c.section << "/" << c.key;
  }
}

// As Notepad saves "Unicode": UTF-16 with a mark, either byte order.
TEST(ProfileValue, ReadsUtf16WithAMark) {
  // Works for ASCII only: each character becomes one two-byte unit with a zero high byte, so "1"
  // is 31 00 in little-endian and 00 31 in big-endian.
  auto utf16 = [](const std::string& ascii, bool big_endian) {
    std::string out = big_endian ? "\xFE\xFF" : "\xFF\xFE";
    for (char c : ascii) out += big_endian ? std::string{'\0', c} : std::string{c, '\0'};
    return out;
  };
  for (bool big_endian : {false, true}) {
    const std::string ini = utf16("[Games]\r\n1=C:\\Games\r\n", big_endian);
    EXPECT_EQ(ProfileValue(ini, "games", "1"), "C:\\Games") << big_endian;
  }
  // A surrogate without its partner is no character the value could name.
  EXPECT_EQ(ProfileValue(utf16("[Games]\r\n1=A", false) + std::string("\x00\xD8", 2), "Games", "1"), "A\xEF\xBF\xBD");
}

TEST(ProfileValue, SurvivesHostileContent) {
  // The explicit length of 15 keeps both embedded nulls, where a plain C string would end at the
  // first. The null after "]" is ignored because the name stops at the bracket.
  std::string nul_file = std::string("[Games]\0\r\n1=A\0B", 15) + std::string(100000, 'x');
  EXPECT_EQ(ProfileValue(nul_file, "Games", "1"), std::string("A\0B", 3) + std::string(100000, 'x'));
  // One line of 1,048,576 brackets: with no "]", everything after the first becomes the section
  // name, which does not match Games.
  std::string no_line_ends(1 << 20, '[');
  EXPECT_EQ(ProfileValue(no_line_ends, "Games", "1"), std::nullopt);
  // The unclosed header still opens Games; nullopt comes from the missing key.
  EXPECT_EQ(ProfileValue("[Games", "Games", "1"), std::nullopt);
  EXPECT_EQ(ProfileValue("[Games]\r1=C:\\x", "Games", "1"), "C:\\x");
}

TEST(Profile, NamesAsWrittenFirstOnesOnly) {
  // PROGAM repeats a key and Later sits in a repeated section, so neither is listed. A section
  // without keys and a missing one both give an empty list.
  const Profile ini("[Emulator 0]\nProgam=x\n name =y\nPROGAM=z\nno pair\n[emulator 0]\nLater=1\n[Games]\n");
  EXPECT_EQ(ini.Sections(), (std::vector<std::string>{"Emulator 0", "Games"}));
  EXPECT_EQ(ini.Keys("EMULATOR 0"), (std::vector<std::string>{"Progam", "name"}));
  EXPECT_EQ(ini.Keys("Games"), std::vector<std::string>{});
  EXPECT_EQ(ini.Keys("Missing"), std::vector<std::string>{});
}

}  // namespace
}  // namespace platform
