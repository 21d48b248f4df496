/*
 * Drives ExpandTemplate and Placeholders with literal templates and compares the resulting
 * argument lists, error texts and warnings. One parameterized test runs the table of cases against
 * the values SampleValues builds; a row with an error text expects failure, the others expect an
 * exact list. Two further tests cover the warnings about quotes and the precedence of built-in
 * values over game keys.
 */
#include "launcher/components/launch_engine/argument_template.h"

#include <gtest/gtest.h>

namespace launcher {
namespace {

// The game text mixes "\r\n", "\n" and "\r" as line ends and defines Cart twice, of which the
// first counts. Its "rom" line is added before the built-in ROM is set and must still lose to it.
// " Disk 2 = B side " shows that blanks around name and value are dropped.
Placeholders SampleValues() {
  Placeholders values;
  values.AddGameKeys("Cart=x.crt\r\nrom=from the game\r\n Disk 2 = B side \r\nNoEquals\r\n=orphan\r\n"
                     "Cart=second\nLoop=%ROM%\rSplit=a\" \"b c");
  values.Set("ROM", "/games/My Game.adf");
  values.Set("ROMFILE", "My Game.adf");
  values.Set("QUOTED", "say \"hi\" -x");
  values.Set("EMPTY", "");
  values.SetUnavailable("TEMP", "the temporary folder is gone");
  return values;
}

struct ExpandCase {
  const char* name;
  const char* text;
  std::vector<std::string> args;  // expected when `error` is null
  const char* error = nullptr;    // part of the expected error text
};

class ExpandTemplateTest : public testing::TestWithParam<ExpandCase> {};

TEST_P(ExpandTemplateTest, Expands) {
  const ExpandCase& c = GetParam();
  // Expansion must replace what the list held: the Empty case expects no arguments, so it fails if
  // "stale" survives.
  std::vector<std::string> args{"stale"};
  std::string error;
  bool ok = ExpandTemplate(c.text, SampleValues(), &args, &error);
  if (c.error) {
    // On failure only the error text is checked; the contents of `args` are left open.
    EXPECT_FALSE(ok);
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  } else {
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(args, c.args);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExpandTemplateTest,
    testing::Values(
        ExpandCase{"Empty", "", {}},
        ExpandCase{"PathWithBlanksStaysOne", "%ROM%", {"/games/My Game.adf"}},
        ExpandCase{"QuotedPlaceholder", "-rom \"%ROM%\" -fast", {"-rom", "/games/My Game.adf", "-fast"}},
        ExpandCase{"InsideAnArgument", "--file=%ROM%,%ROMFILE%", {"--file=/games/My Game.adf,My Game.adf"}},
        ExpandCase{"Adjacent", "%ROMFILE%%ROMFILE%", {"My Game.adfMy Game.adf"}},
        ExpandCase{"NamesIgnoreCase", "%rom% %Romfile%", {"/games/My Game.adf", "My Game.adf"}},
        ExpandCase{"TemplateQuotesGroup", "\"two words\" x\"y z\"", {"two words", "xy z"}},
        ExpandCase{"FirstWordUsesBackslashRules", "\\\"lit\\\" \"C:\\dir\\\\\" a\\b",
                   {"\"lit\"", "C:\\dir\\", "a\\b"}},
        ExpandCase{"ValueQuotesCannotAddArguments", "%QUOTED% %Split%", {"say \"hi\" -x", "a\" \"b c"}},
        ExpandCase{"GameKey", "--cart=%cart%", {"--cart=x.crt"}},
        ExpandCase{"GameKeyWithBlanks", "\"%disk 2%\"", {"B side"}},
        ExpandCase{"BuiltInWinsOverGameKey", "%ROM%", {"/games/My Game.adf"}},
        ExpandCase{"ValuesAreNotExpandedAgain", "%Loop%", {"%ROM%"}},
        ExpandCase{"PercentSigns", "100%% %%ROM%% %%%%", {"100%", "%ROM%", "%%"}},
        ExpandCase{"EmptyByPlaceholderIsLeftOut", "a %EMPTY% %EMPTY%%EMPTY% b", {"a", "b"}},
        ExpandCase{"EmptyWithTextStays", "--x=%EMPTY%", {"--x="}},
        ExpandCase{"WrittenEmptyStays", "a \"\" b", {"a", "", "b"}},
        ExpandCase{"UnknownPlaceholder", "-x %NOPE%", {}, "placeholder %NOPE% is unknown"},
        ExpandCase{"LineWithoutEqualsIsNoKey", "%NoEquals%", {}, "placeholder %NoEquals% is unknown"},
        ExpandCase{"LonePercentAtEnd", "50%", {}, "\"%\" without its closing one"},
        ExpandCase{"LonePercentAfterPair", "%%%", {}, "without its closing one"},
        ExpandCase{"UnclosedPlaceholder", "%ROM", {}, "without its closing one"},
        ExpandCase{"Unavailable", "%TEMP%", {}, "%TEMP% has no value: the temporary folder is gone"}),
    [](const testing::TestParamInfo<ExpandCase>& info) { return std::string(info.param.name); });

// The arguments stay as written (launches that work must keep working); the
// warning names the argument as written.
TEST(ExpandTemplateTest, WarnsOfQuotesThatJoinArguments) {
  // In the first template the quote after %ROM% opens a group that swallows the blanks up to the
  // next quote. In the second, \" is a literal quote, so the opening one runs to the end of the
  // text.
  const std::pair<const char*, const char*> cases[] = {
      {"%ROM%\" -exit \"-fullscreen", "quotes join [%ROM% -exit -fullscreen] into one argument"},
      {"\"%ROMFILE%\\\" -x", "a quote in the argument [%ROMFILE%\" -x] is never closed"},
  };
  for (const auto& [text, warning] : cases) {
    std::vector<std::string> args, warnings, quiet;
    std::string error;
    ASSERT_TRUE(ExpandTemplate(text, SampleValues(), &args, &error, &warnings)) << error;
    // Without a list for warnings the call must give the same arguments, so asking for warnings
    // cannot change a launch.
    ASSERT_TRUE(ExpandTemplate(text, SampleValues(), &quiet, &error)) << error;
    EXPECT_EQ(args, quiet) << text;
    ASSERT_EQ(warnings.size(), 1u) << text;
    EXPECT_NE(warnings[0].find(warning), std::string::npos) << warnings[0];
  }
  std::vector<std::string> args, warnings;
  std::string error;
  // Escaped quotes inside a properly quoted argument are deliberate, so joining "mount c" with the
  // path must raise no warning.
  ASSERT_TRUE(ExpandTemplate("-c \"mount c \\\"%ROM%\\\"\" \"%ROMFILE%\"", SampleValues(), &args, &error, &warnings));
  EXPECT_EQ(warnings, std::vector<std::string>{});
}

// SampleValues adds the game keys first; here the built-in value comes first, which covers the
// other order.
TEST(PlaceholdersTest, BuiltInWinsWhicheverComesFirst) {
  Placeholders values;
  values.Set("ROM", "built-in");
  values.AddGameKeys("ROM=game");
  std::string value, error;
  ASSERT_TRUE(values.Lookup("rom", &value, &error));
  EXPECT_EQ(value, "built-in");
}

}  // namespace
}  // namespace launcher
