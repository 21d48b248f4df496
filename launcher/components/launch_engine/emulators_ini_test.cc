/*
 * Checks the emulator list reader on ini texts held in memory, so no file is needed. The first
 * tests cover successful lookups, quoting, unknown keys and archive settings. The parameterized
 * suite at the end feeds one bad text per case to Find and compares the whole error message, so a
 * change of wording in the reader has to be made here too.
 */
#include "launcher/components/launch_engine/emulators_ini.h"

#include <gtest/gtest.h>

namespace launcher {
namespace {

// Appears only in the expected messages; the reader is given the text separately.
constexpr char kPath[] = "C:\\Launcher\\Demo\\Emulators.ini";

// Shared by the lookup test and several failure cases. Section 1 mixes letter case, a comment line
// and blanks around a value, section 2 has no Program entry and section 3 has an empty one.
// Changing a section here can change which failure a case below meets.
constexpr char kTwoEmulators[] =
    "[Emulators]\r\n"
    "Default=1\r\n"
    "[Emulator0]\r\n"
    "Name=First\r\n"
    "Program=first.exe\r\n"
    "[emulator1]\r\n"
    "; a comment\r\n"
    "NAME = Second \r\n"
    "program=Emus\\second.exe\r\n"
    "Arguments=-a \"%ROM%\"\r\n"
    "Folder=Work\r\n"
    "[Emulator2]\r\n"
    "Name=No program\r\n"
    "[Emulator3]\r\n"
    "Program=\r\n";

TEST(EmulatorsIniTest, FindsByNumberAndDefault) {
  EmulatorsIni ini(kPath, kTwoEmulators);
  std::string error;
  // Default=1 leads to the section written "[emulator1]", so this also shows that section and key
  // names match in any letter case and that the blanks around "Second" are dropped.
  std::optional<EmulatorEntry> chosen = ini.Find(-1, &error);
  ASSERT_TRUE(chosen) << error;
  EXPECT_EQ(chosen->number, 1);
  EXPECT_EQ(chosen->name, "Second");
  EXPECT_EQ(chosen->program, "Emus\\second.exe");
  EXPECT_EQ(chosen->arguments, "-a \"%ROM%\"");
  EXPECT_EQ(chosen->folder, "Work");
  EXPECT_EQ(chosen->Label(), "Emulator 1 (Second)");

  // The same string serves again because Find writes to it only when it fails. Section 0 gives no
  // Arguments or Folder, and both come back as "".
  chosen = ini.Find(0, &error);
  ASSERT_TRUE(chosen) << error;
  EXPECT_EQ(chosen->program, "first.exe");
  EXPECT_EQ(chosen->arguments, "");
  EXPECT_EQ(chosen->folder, "");
}

// The ini rule drops one pair of quotes around a whole value; a template that
// starts and ends with a quoted argument needs one more pair to keep its own.
TEST(EmulatorsIniTest, ArgumentQuotesUnderTheIniRule) {
  // Left is the text as written, right the value as read. The first two have a quote at one end
  // only and stay whole; the last two lose their outer pair, double in one and single in the
  // other, and keep the quotes inside.
  const std::pair<const char*, const char*> cases[] = {
      {"\"%ROM%\" -x", "\"%ROM%\" -x"},
      {"-x \"%ROM%\"", "-x \"%ROM%\""},
      {"\"\"%ROM%\" -x \"a b\"\"", "\"%ROM%\" -x \"a b\""},
      {"'\"%ROM%\" -x \"a b\"'", "\"%ROM%\" -x \"a b\""},
  };
  for (const auto& [written, read] : cases) {
    std::string error;
    // The reader is a temporary that is gone after this statement; the entry holds its own strings
    // and stays valid.
    std::optional<EmulatorEntry> entry =
        EmulatorsIni(kPath, std::string("[Emulator0]\nProgram=x\nArguments=") + written + "\n").Find(0, &error);
    ASSERT_TRUE(entry) << error;
    EXPECT_EQ(entry->arguments, read) << written;
  }
}

TEST(EmulatorsIniTest, EnvironmentAndKeysOfNoEmulator) {
  std::string error;
  // The environment line holds several "=" signs, and only the first one ends the key, which
  // leaves "A=1 B=2" as the value. The two unknown keys must not stop the lookup.
  std::optional<EmulatorEntry> entry =
      EmulatorsIni(kPath, "[Emulator0]\nProgram=x\nArguements=-a\nenvironment=A=1 B=2\nColour=red\n").Find(0, &error);
  ASSERT_TRUE(entry) << error;
  EXPECT_EQ(entry->environment, "A=1 B=2");
  // Notes keep the order of the file and carry the key without its value. "Arguements" is one
  // letter too long and gets a hint; "Colour" is near no known key and gets none.
  EXPECT_EQ(entry->unknown_keys, (std::vector<std::string>{"Arguements= (nearly Arguments=)", "Colour="}));
}

TEST(EmulatorsIniTest, ArchivesFlagAndLimits) {
  const char* text =
      "[Emulator0]\nProgram=a\nArchives=1\n[Emulator1]\nProgram=b\nArchives=0\n[Emulator2]\nProgram=c\n"
      "[Archives]\nMaxEntries=50\n";
  EmulatorsIni ini(kPath, text);
  std::string error;
  // Emulator 2 has no Archives entry and must behave like the explicit 0 of emulator 1. The
  // [Archives] section that follows is separate from the key of the same name.
  const std::pair<int32_t, bool> flags[] = {{0, true}, {1, false}, {2, false}};
  for (const auto& [number, opens] : flags) {
    std::optional<EmulatorEntry> entry = ini.Find(number, &error);
    ASSERT_TRUE(entry) << error;
    EXPECT_EQ(entry->opens_archives, opens) << number;
  }
  // Only MaxEntries is given, which shows that the two limits are read independently and that one
  // may keep its default while the other is set.
  std::optional<ArchiveLimits> limits = ini.Limits(&error);
  ASSERT_TRUE(limits) << error;
  EXPECT_EQ(limits->max_unpacked_mb, 2048) << "the default where none is given";
  EXPECT_EQ(limits->max_entries, 50);

  // The values fail for different reasons: "0" and "-1" parse but are below 1, "1.5" stops at the
  // dot, "lots" has no digits, and "1000000001" is one above the upper bound.
  for (const char* bad : {"0", "-1", "1.5", "lots", "1000000001"}) {
    EXPECT_FALSE(EmulatorsIni(kPath, std::string("[Archives]\nMaxUnpackedMB=") + bad + "\n").Limits(&error)) << bad;
    EXPECT_EQ(error, std::string("[Archives] MaxUnpackedMB=\"") + bad + "\" in " + kPath +
                         " is not a whole number from 1 to 1000000000");
  }
}

// One failing lookup: the text to read, the number to ask for and the exact message expected.
struct FailCase {
  // Becomes part of the test's name, so it must be unique within the suite and hold only letters
  // and digits.
  const char* name;
  const char* content;
  // With -1 the case goes through the Default entry first, so the message may speak of another
  // number, as in "DefaultUndefined", which ends at emulator 5.
  int32_t number;
  const char* error;
};

class EmulatorsIniFailTest : public testing::TestWithParam<FailCase> {};

TEST_P(EmulatorsIniFailTest, NamesWhatIsWrong) {
  const FailCase& c = GetParam();
  std::string error;
  EXPECT_FALSE(EmulatorsIni(kPath, c.content).Find(c.number, &error));
  EXPECT_EQ(error, c.error);
}

// "SectionNearlyNamed" and "OtherEmulatorsAreNoSlip" belong together: both lack [Emulator0] and
// hold [Emulator1], but only "[Emulator 0]" may be suggested, as [Emulator1] is a section in its
// own right. The lambda at the end names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Cases, EmulatorsIniFailTest,
    testing::Values(
        FailCase{"Undefined", kTwoEmulators, 7,
                 "Emulator 7 is not defined in C:\\Launcher\\Demo\\Emulators.ini: it has no section [Emulator7]"},
        FailCase{"NegativeOtherThanDefault", kTwoEmulators, -2,
                 "Emulator -2 is not defined in C:\\Launcher\\Demo\\Emulators.ini"},
        FailCase{"SectionWithoutProgram", kTwoEmulators, 2,
                 "Emulator 2 is not defined in C:\\Launcher\\Demo\\Emulators.ini: its section [Emulator2] has no "
                 "Program entry"},
        FailCase{"EmptySection", "[Emulator0]\n[Emulator1]\nProgram=x\n", 0,
                 "Emulator 0 is not defined in C:\\Launcher\\Demo\\Emulators.ini: its section [Emulator0] has no "
                 "Program entry"},
        FailCase{"KeyNearlyProgram", "[Emulator0]\nName=Box\nProgam=dosbox\nArguments=x\n", 0,
                 "Emulator 0 is not defined in C:\\Launcher\\Demo\\Emulators.ini: its section [Emulator0] has no "
                 "Program entry (Progam= nearly matches)"},
        FailCase{"SectionNearlyNamed", "[Emulators]\nDefault=0\n[Emulator1]\nProgram=x\n[Emulator 0]\nProgram=y\n", -1,
                 "Emulator 0 is not defined in C:\\Launcher\\Demo\\Emulators.ini: it has no section [Emulator0] "
                 "([Emulator 0] nearly matches)"},
        FailCase{"OtherEmulatorsAreNoSlip", "[Emulators]\nDefault=0\n[Emulator1]\nProgram=x\n[Archives]\n", 0,
                 "Emulator 0 is not defined in C:\\Launcher\\Demo\\Emulators.ini: it has no section [Emulator0]"},
        FailCase{"EmptyProgram", kTwoEmulators, 3,
                 "Emulator 3 is not defined in C:\\Launcher\\Demo\\Emulators.ini (its Program entry is empty)"},
        FailCase{"NoDefault", "[Emulator0]\nProgram=x\n", -1,
                 "No default emulator is set in C:\\Launcher\\Demo\\Emulators.ini ([Emulators] Default=)"},
        FailCase{"EmptyDefault", "[Emulators]\nDefault=\n[Emulator0]\nProgram=x\n", -1,
                 "No default emulator is set in C:\\Launcher\\Demo\\Emulators.ini ([Emulators] Default=)"},
        FailCase{"DefaultNotANumber", "[Emulators]\nDefault=1x\n", -1,
                 "The default emulator \"1x\" in C:\\Launcher\\Demo\\Emulators.ini is not an emulator number"},
        FailCase{"DefaultNegative", "[Emulators]\nDefault=-1\n", -1,
                 "The default emulator \"-1\" in C:\\Launcher\\Demo\\Emulators.ini is not an emulator number"},
        FailCase{"DefaultOutOfRange", "[Emulators]\nDefault=99999999999\n", -1,
                 "The default emulator \"99999999999\" in C:\\Launcher\\Demo\\Emulators.ini is not an emulator "
                 "number"},
        FailCase{"DefaultUndefined", "[Emulators]\nDefault=5\n[Emulator0]\nProgram=x\n", -1,
                 "Emulator 5 is not defined in C:\\Launcher\\Demo\\Emulators.ini: it has no section [Emulator5]"},
        FailCase{"ArchivesNeitherZeroNorOne", "[Emulator0]\nName=Uae\nProgram=x\nArchives=yes\n", 0,
                 "Emulator 0 (Uae) in C:\\Launcher\\Demo\\Emulators.ini: Archives=\"yes\" is neither 0 nor 1"}),
    [](const testing::TestParamInfo<FailCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace launcher
