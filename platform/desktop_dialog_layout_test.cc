// Tests of the toolkit-free parts of the desktop message box.
#include "platform/desktop_dialog_layout.h"

#include <gtest/gtest.h>

#include <map>

namespace platform {
namespace {

TEST(DesktopDialogText, MadeValidWithLineBreaksAndTabsKept) {
  const std::string r = "\xEF\xBF\xBD";  // U+FFFD
  const std::pair<std::string, std::string> cases[] = {
      {"a\tb\r\nc\r\n\r\nd", "a\tb\nc\n\nd"},
      {"lone\rcr\n\rmix", "lone\ncr\n\nmix"},
      {"end\r", "end\n"},
      {"Caf\xE9 Pok\xC3\xA9mon", "Caf" + r + " Pok\xC3\xA9mon"},  // Latin-1 byte beside UTF-8
      {"\xC3", r},                                                  // cut short at the end
      {"\xE6\x97x", r + r + "x"},                                   // cut short inside
      {"\xC0\xAF", r + r},                                          // overlong
      {"\xED\xA0\x80", r + r + r},                                  // surrogate
      {"\xF4\x90\x80\x80", r + r + r + r},                          // beyond U+10FFFF
      {"\xF0\x9F\x98\x80\xE6\x97\xA5", "\xF0\x9F\x98\x80\xE6\x97\xA5"},  // 4- and 3-byte forms kept
      {std::string("a\0b", 3), "a" + r + "b"},                       // NUL would cut the text short
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(DisplayText(in), want) << in;
}

TEST(DesktopDialogText, TitleIsOneValidLine) {
  EXPECT_EQ(DisplayTitle("Vantorra\tLauncher\r\nv1.0\xFF"), "Vantorra Launcher  v1.0\xEF\xBF\xBD");
}

TEST(DesktopDialogButtons, DefaultResponsesAndKeys) {
  MessageBox ari{"t", "x", DialogIcon::kWarning, DialogButtons::kAbortRetryIgnore, DialogAnswer::kRetry};
  EXPECT_EQ(DefaultAnswerOf(ari), DialogAnswer::kRetry);
  EXPECT_EQ(AnswerForResponse(ari, static_cast<int>(DialogAnswer::kIgnore)), DialogAnswer::kIgnore);
  // Closing the window, or a response of no button (OK has none here).
  EXPECT_EQ(AnswerForResponse(ari, -4), DialogAnswer::kRetry);
  EXPECT_EQ(AnswerForResponse(ari, static_cast<int>(DialogAnswer::kOk)), DialogAnswer::kRetry);

  // A default that is no button of the box falls back to the first button.
  MessageBox ok{"t", "x", DialogIcon::kNone, DialogButtons::kOk, DialogAnswer::kAbort};
  EXPECT_EQ(DefaultAnswerOf(ok), DialogAnswer::kOk);
  EXPECT_EQ(AnswerForResponse(ok, -4), DialogAnswer::kOk);
  MessageBox yes_no{"t", "x", DialogIcon::kNone, DialogButtons::kYesNo, DialogAnswer::kIgnore};
  EXPECT_EQ(AnswerForResponse(yes_no, -4), DialogAnswer::kYes);

  struct Key {
    DialogButtons buttons;
    char32_t key;
    std::optional<DialogAnswer> answer;
  };
  const Key keys[] = {
      {DialogButtons::kAbortRetryIgnore, U'r', DialogAnswer::kRetry},
      {DialogButtons::kAbortRetryIgnore, U'I', DialogAnswer::kIgnore},
      {DialogButtons::kAbortRetryIgnore, U'y', std::nullopt},
      {DialogButtons::kYesNo, U'n', DialogAnswer::kNo},
      {DialogButtons::kRetryCancel, U'c', DialogAnswer::kCancel},
      {DialogButtons::kRetryCancel, U'R', DialogAnswer::kRetry},
      {DialogButtons::kOk, U'o', std::nullopt},  // OK has Enter, no letter
      {DialogButtons::kYesNo, U'\u00F1', std::nullopt},
  };
  for (const Key& k : keys) EXPECT_EQ(AnswerForKey(k.buttons, k.key), k.answer) << static_cast<int>(k.key);
}

// A font where every character is `w` pixels wide except the listed ones.
std::function<int(std::string_view)> Font(int w, std::map<char, int> wide = {}) {
  return [w, wide](std::string_view run) {
    int px = 0;
    for (char c : run) px += wide.count(c) ? wide.at(c) : w;
    return px;
  };
}

TEST(DesktopDialogTabs, NoTabsNoStops) { EXPECT_TRUE(TabStops("plain\ntext", Font(5), 5).empty()); }

TEST(DesktopDialogTabs, FixedPitchKeepsEveryEighthCharacter) {
  EXPECT_EQ(TabStops("a\tb\t\tc", Font(5), 5), (std::vector<int>{40, 80, 120}));
}

// The usage text's columns in a font whose symbols are wide: at eight plain
// character widths "emu=<emu index>" would reach the third stop while its
// neighbours reach it with one tab fewer.
TEST(DesktopDialogTabs, ColumnsThatLineUpByCharactersLineUpInPixels) {
  const std::string text =
      "db=<db name>\t\tRequired.\n"
      "id=<game id>\t\tRequired if.\n"
      "\t\t\tThis is.\n"
      "fn=<game filename>\tRequired if.\n"
      "emu=<emu index>\t\tOptional.\n"
      "wait=1\t\t\tOptional.";
  auto font = Font(7, {{'<', 11}, {'>', 11}, {'=', 11}, {' ', 4}});
  std::vector<int> stops = TabStops(text, font, 7);
  ASSERT_EQ(stops.size(), 3u);
  // Where each line's last column starts.
  auto column = [&](std::string_view head, int tabs) {
    int x = 0;
    size_t stop = 0;
    for (int t = 0; t < tabs; ++t) {
      int reach = (t == 0 ? font(head) : 0) + x;
      while (stop < stops.size() && stops[stop] <= reach) ++stop;
      x = stops[stop++];
    }
    return x;
  };
  const int want = column("", 3);
  for (auto [head, tabs] : {std::pair{"db=<db name>", 2}, {"id=<game id>", 2}, {"fn=<game filename>", 1},
                            {"emu=<emu index>", 2}, {"wait=1", 3}}) {
    EXPECT_EQ(column(head, tabs), want) << head;
  }
  EXPECT_GE(stops[1], font("emu=<emu index>") + 4);  // a blank's room before the column
}

// The usage text is about 780 pixels wide in its columns: at 1024 pixels it
// must not wrap a column under the one before it.
TEST(DesktopDialogWrap, ColumnsKeepTheirWidthProseWraps) {
  struct Case {
    std::string text;
    int natural, work, want;
  } cases[] = {
      {"db=<db name>\tRequired.", 780, 1024, 780},   // columns as wide as they need
      {"db=<db name>\tRequired.", 780, 1280, 800},   // never narrower than prose
      {"db=<db name>\tRequired.", 2000, 1024, 924},  // at most the screen less the frame
      {"db=<db name>\tRequired.", 300, 1024, 640},
      {"The file was not found!", 780, 1024, 640},    // prose wraps at 5/8
      {"The file was not found!", 780, 300, 240},
      {"a\tb", 900, 200, 240},                        // a tiny screen still gets a box
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WrapWidth(c.text, c.natural, c.work, 100), c.want) << c.text << " " << c.natural << " " << c.work;
  }
}

}  // namespace
}  // namespace platform
