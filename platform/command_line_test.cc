/*
 * Checks splitting, tails and joining against tables of fixed cases and against each other. The
 * tail of a line must split into the same arguments as the line itself, and a joined line must
 * split back into what it was made from. Failing table cases print their input, so a broken rule
 * can be traced to one row.
 */
#include "platform/command_line.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

using Args = std::vector<std::string>;

TEST(SplitCommandLine, FollowsTheWindowsRules) {
  struct Case {
    std::string line;
    Args want;
  } cases[] = {
      {"", {}},
      {"   ", {}},
      {"C:\\WINDOWS\\cmd.exe /c  regsvr32.exe /s /u \"Lib\\Player.dll\"",
       {"C:\\WINDOWS\\cmd.exe", "/c", "regsvr32.exe", "/s", "/u", "Lib\\Player.dll"}},
      {"\"C:\\Program Files\\x.exe\" a", {"C:\\Program Files\\x.exe", "a"}},
      {"p \"a b\" c", {"p", "a b", "c"}},
      {"p a\\\\\\\"b", {"p", "a\\\"b"}},      // 3 backslashes + quote: one backslash, literal quote
      {"p \"a\\\\\" b", {"p", "a\\", "b"}},  // 2 backslashes + quote: one backslash, quote ends
      {"p a\\b\\c", {"p", "a\\b\\c"}},
      {"p \"a\"\"b\"", {"p", "a\"b"}},
      {"p \"\"", {"p", ""}},
      {"p\ta\t\tb", {"p", "a", "b"}},
      {"p \"unclosed arg", {"p", "unclosed arg"}},
      {"\"unclosed program", {"unclosed program"}},
      {" /c  x", {"/c", "x"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.want) << c.line;
}

// Only quotes that change where arguments end are slips; quotes that group
// a value with blanks, or hold literal quotes, are what quotes are for.
TEST(SplitArguments, TellsQuotesThatGlueArguments) {
  using Kind = QuoteSlip::Kind;
  // In the first glued case the quote opens after the five characters of %ROM% and holds " -exit
  // ", with blanks at both edges and text on both sides. x"y"z is joined but has no blank edge,
  // and " padded " has blank edges but stands alone, so neither is a slip. In the %ROMDIR% case
  // the single backslash makes the second quote literal, which leaves the first one open to the
  // end.
  struct Case {
    std::string text;
    std::vector<std::pair<Kind, size_t>> slips;
  } cases[] = {
      {"\"a b\" -x \"c d\"", {}},
      {"--title=\"a b\" -c \"mount c \\\"C:\\x y\\\"\"", {}},
      {"\" padded \" \"\"", {}},
      {"x\"y\"z", {}},
      {"%ROM%\" -exit \"-fullscreen", {{Kind::kGlued, 0}}},
      {"-a \"b \"c", {{Kind::kGlued, 1}}},
      {"-a b\" c\"", {{Kind::kGlued, 1}}},
      {"\"%ROMDIR%\\\" -x", {{Kind::kUnclosed, 0}}},
      {"-x \"abc", {{Kind::kUnclosed, 1}}},
  };
  for (const Case& c : cases) {
    std::vector<QuoteSlip> slips;
    // Asking for slips must not change how the text is split.
    EXPECT_EQ(SplitArguments(c.text, &slips), SplitArguments(c.text)) << c.text;
    std::vector<std::pair<Kind, size_t>> got;
    // QuoteSlip defines no comparison, so its fields are copied into pairs that can be compared
    // and printed.
    for (const QuoteSlip& slip : slips) got.emplace_back(slip.kind, slip.argument);
    EXPECT_EQ(got, c.slips) << c.text;
  }
}

TEST(CommandLineTail, IsWhatFollowsTheProgramsName) {
  struct Case {
    std::string line;
    std::string tail;
  } cases[] = {
      {"", ""},
      {"   ", ""},
      {"Quorvel.exe", ""},
      {"Quorvel \"db=A fn=B\"", "\"db=A fn=B\""},
      {"\"C:\\Game Launcher\\Quorvel.exe\" db=A  fn=\"x y\" ", "db=A  fn=\"x y\" "},
      {"\"C:\\Quorvel.exe\"db=A", "db=A"},
      {"  C:\\cmd.exe /c  regsvr32.exe /s \"x.dll\"", "/c  regsvr32.exe /s \"x.dll\""},
      {"\"unclosed program", ""},
      {"p\t\ta", "a"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CommandLineTail(c.line), c.tail) << c.line;
    // The tail's arguments are the line's.
    Args args = SplitCommandLine(c.line);
    // A blank line has no program to drop, and erasing from an empty list would be undefined.
    if (!args.empty()) args.erase(args.begin());
    EXPECT_EQ(SplitArguments(CommandLineTail(c.line)), args) << c.line;
  }
}

TEST(JoinCommandLine, SplitsBackIntoTheSameArguments) {
  // Covers empty text, blanks, lone and paired quotes, and backslashes both before a quote and at
  // the end, where doubling matters, as well as bytes beyond ASCII.
  const Args tricky = {"",
                       "plain",
                       "two words",
                       "tab\there",
                       "say \"hi\"",
                       "\"",
                       "\"\"",
                       "C:\\path\\",
                       "C:\\path with blank\\",
                       "a\\\\b",
                       "back\\\"quote",
                       "\\\\\"",
                       "\\",
                       "db=Vantorra Amiga",
                       "new\nline",
                       "\xc3\xa9t\xc3\xa9 \xe2\x82\xac"};
  const std::string program = "C:\\Program Files\\Emu\\emu.exe";
  const std::string line = JoinCommandLine(program, tricky);
  // The split gives the program first, so it has to lead the expected list too.
  Args want = tricky;
  want.insert(want.begin(), program);
  EXPECT_EQ(SplitCommandLine(line), want) << line;
  // Each argument is tried again with a neighbour after it: a quote left open, or closed too
  // early, would swallow "next" or split the argument, and the failure names the argument at
  // fault.
  for (const std::string& arg : tricky) {
    EXPECT_EQ(SplitCommandLine(JoinCommandLine("p", {arg, "next"})), (Args{"p", arg, "next"})) << arg;
  }
  // Words that need no quotes are written as they are.
  EXPECT_EQ(JoinCommandLine("p", {"-x", "a\\b", "fn=C:\\x.adf"}), "\"p\" -x a\\b fn=C:\\x.adf");
}

TEST(JoinBatchCommandLine, KeepsTheInterpretersOperatorsInQuotes) {
  struct Case {
    Args args;
    std::optional<std::string> line;
  } cases[] = {
      {{"-x", "C:\\Games\\a.adf"}, "\"b.bat\" -x C:\\Games\\a.adf"},
      {{"Tom&Jerry.adf", "a|b", "x>y", "^c", "(1)", "a,b", ""},
       "\"b.bat\" \"Tom&Jerry.adf\" \"a|b\" \"x>y\" \"^c\" \"(1)\" \"a,b\" \"\""},
      {{"C:\\two words\\"}, "\"b.bat\" \"C:\\two words\\\\\""},
      {{"100%"}, std::nullopt},
      {{"%PATH%"}, std::nullopt},
      {{"a\" & calc & \""}, std::nullopt},
      {{"line\nbreak"}, std::nullopt},
  };
  // The failure message reads the first argument, so each case needs at least one.
  for (const Case& c : cases) EXPECT_EQ(JoinBatchCommandLine("b.bat", c.args), c.line) << c.args.front();
}

}  // namespace
}  // namespace platform
