/*
 * Checks how bytes from files become UTF-8 under several code pages, which pages are refused, and
 * that ini values read through Profile are decoded the same way. The page is shared by the whole
 * process, so the fixture notes it before each test and puts it back afterwards.
 */
#include "platform/ansi_text.h"

#include <gtest/gtest.h>

#include "platform/private_profile.h"

namespace platform {
namespace {

class AnsiTextTest : public ::testing::Test {
 protected:
  ~AnsiTextTest() override { SetAnsiCodePage(saved_); }
  const int saved_ = AnsiCodePage();
};

TEST_F(AnsiTextTest, ReadsWhatIsNotUtf8InTheCodePage) {
  struct Case {
    int code_page;
    std::string in;
    std::string want;
  } cases[] = {
      {1252, "plain", "plain"},
      {1252, "C:\\Spiele\\\xDC" "ber", "C:\\Spiele\\\xC3\x9C" "ber"},  // Über
      {1252, "Pok\xE9mon", "Pok\xC3\xA9mon"},
      {1252, "\x80 \x9F", "\xE2\x82\xAC \xC5\xB8"},                   // € Ÿ
      {1252, "\x81", "\xC2\x81"},                                     // undefined: kept as a control
      {1252, "Pok\xC3\xA9mon", "Pok\xC3\xA9mon"},                     // already UTF-8
      {1252, "\xF0\x9F\x8E\xAE", "\xF0\x9F\x8E\xAE"},                 // four-byte UTF-8
      {1252, "\xC3\xA9\xE9", "\xC3\x83\xC2\xA9\xC3\xA9"},            // one stray byte: all ANSI
      {1252, "\xC0\xAF", "\xC3\x80\xC2\xAF"},                         // overlong: not UTF-8
      {1252, "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},        // surrogate: not UTF-8
      {1250, "\xA5", "\xC4\x84"},                                     // Ą
      {1251, "\xC0\xE1", "\xD0\x90\xD0\xB1"},                         // Аб
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(SetAnsiCodePage(c.code_page));
    // With page 1252, "Pok\xE9mon" is not UTF-8 because the m after E9 is no continuation byte, so
    // E9 is decoded alone to C3 A9.
    EXPECT_EQ(TextFromFile(c.in), c.want) << c.code_page << " " << testing::PrintToString(c.in);
  }
}

TEST_F(AnsiTextTest, KeepsTheCodePageForAnUnknownOne) {
  ASSERT_TRUE(SetAnsiCodePage(1251));
  for (int page : {0, 65001, 437, 1259, -1}) EXPECT_FALSE(SetAnsiCodePage(page)) << page;
  EXPECT_EQ(AnsiCodePage(), 1251);
}

TEST_F(AnsiTextTest, IniFilesWrittenOnWindowsMatchNamesOnDisk) {
  // Both values hold the same name, once with the single byte DC and once with the UTF-8 pair C3
  // 9C. They read alike only if each is decoded apart: taken as one piece, the stray DC would turn
  // the pair into two characters.
  const Profile profile(
      "\xEF\xBB\xBF[Games]\r\n"
      "1=C:\\Spiele\\\xDC" "ber\r\n"
      "2=C:\\Spiele\\\xC3\x9C" "ber\r\n");
  EXPECT_EQ(profile.Value("Games", "1"), "C:\\Spiele\\\xC3\x9C" "ber");
  EXPECT_EQ(profile.Value("Games", "2"), "C:\\Spiele\\\xC3\x9C" "ber");
}

}  // namespace
}  // namespace platform
