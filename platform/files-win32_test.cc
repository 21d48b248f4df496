/*
 * Runs the Windows file calls on real files and checks their answers, error codes and the exact
 * bytes left on disk. The log tests fix the ANSI code page at 1252, so the expected bytes do not
 * depend on the machine, and put the former page back afterwards. Names and text go in as UTF-8,
 * written as byte escapes.
 */
#include <gtest/gtest.h>

#include "platform/ansi_text.h"
#include "platform/files.h"
#include "platform/private_profile.h"
#include "platform/test_folder.h"
#include "platform/windows_api.h"

namespace platform {
namespace {

TEST(FilesWin32, ProbeGivesTheSystemsCodes) {
  TestFolder t;
  t.Write("Disks\\Beta.adf", "x");
  t.Write("busy.adf", "y");
  // Open for writing and shared with no one: the probe cannot open it, yet it exists.
  HANDLE busy = CreateFileW(std::filesystem::path(t / "busy.adf").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            0, nullptr);
  ASSERT_NE(busy, INVALID_HANDLE_VALUE);
  // Only bare names go on to the PATH search; when that finds nothing, the first answer stays,
  // hence 2 for the last case. The busy file gives 0 because its attributes can still be read
  // after the open is refused. The drive Q: must not exist on the machine running this.
  const std::pair<std::string, int> cases[] = {
      {t / "Disks\\Beta.adf", 0},
      {t / "disks/BETA.ADF", 0},
      {t / "Disks\\Missing.adf", 2},
      {t / "NoFolder\\Missing.adf", 3},
      {t / "Disks", 5},  // a folder cannot be opened as a file
      {t / "busy.adf", 0},
      {"Q:\\x", 3},      // no such drive
      {"cmd.exe", 0},    // bare names are found on PATH
      {"no-such-program.exe", 2},
  };
  for (const auto& [path, code] : cases) EXPECT_EQ(ProbeFile(path), code) << path;
  CloseHandle(busy);
}

TEST(FilesWin32, FilesAndFoldersByUtf8Name) {
  TestFolder t;
  // The literal is split because a hex escape takes in every hex digit that follows: without the
  // break, the b and e of "ber" would join \x9C.
  const std::string folder = t / "Spiele \xC3\x9C" "ber";  // Über
  EXPECT_TRUE(CreateFolder(folder));
  EXPECT_FALSE(CreateFolder(folder)) << "an existing folder is not made again";
  EXPECT_TRUE(FolderExists(folder));
  EXPECT_FALSE(FileExists(folder));
  TextFileWriter::Failure error{};
  // The returned writer is a temporary, so the file is closed, still empty, at the end of this
  // statement.
  ASSERT_TRUE(TextFileWriter::CreateNew(folder + "\\\xC3\xA9t\xC3\xA9.txt", &error));
  EXPECT_TRUE(FileExists(folder + "\\\xC3\x89T\xC3\x89.TXT"));  // ÉTÉ: names ignore case
  // An empty file gives an empty string, which is not the nullopt of a failed read.
  EXPECT_EQ(ReadFileBytes(folder + "\\\xC3\xA9t\xC3\xA9.txt"), "");
  EXPECT_TRUE(DeleteFile(folder + "\\\xC3\xA9t\xC3\xA9.txt"));
  EXPECT_FALSE(FileExists(folder + "\\\xC3\xA9t\xC3\xA9.txt"));
  EXPECT_FALSE(DeleteFile(folder + "\\\xC3\xA9t\xC3\xA9.txt"));
}

TEST(FilesWin32, ReadFileBytesKeepsToItsLimit) {
  TestFolder t;
  // The length is passed because the text holds a zero byte, where a plain literal would end: a,
  // CR, LF, b, zero and c make 6.
  t.Write("data", std::string("a\r\nb\0c", 6));
  EXPECT_EQ(ReadFileBytes(t / "data"), std::string("a\r\nb\0c", 6));  // binary: no CRLF turned
  bool too_large = false;
  // One byte less than the file holds, the nearest limit that must fail.
  EXPECT_FALSE(ReadFileBytes(t / "data", 5, &too_large));
  EXPECT_TRUE(too_large);
  EXPECT_FALSE(ReadFileBytes(t / "missing", 5, &too_large));
  // Still true from the call before, so this shows that each call resets the flag.
  EXPECT_FALSE(too_large);
  EXPECT_FALSE(ReadFileBytes(t.path()));  // a folder
}

TEST(FilesWin32, NewTextFilesOnly) {
  TestFolder t;
  t.Write("Quorvel.log", "old");
  TextFileWriter::Failure error{};
  EXPECT_FALSE(TextFileWriter::CreateNew(t / "Quorvel.log", &error));
  // A file already there is neither a refusal of access nor a missing path, so it falls to kOther.
  EXPECT_EQ(error, TextFileWriter::Failure::kOther);
  EXPECT_EQ(ReadHostFile(t / "Quorvel.log"), "old");
  EXPECT_FALSE(TextFileWriter::CreateNew(t / "missing\\Quorvel.log", &error));
  EXPECT_EQ(error, TextFileWriter::Failure::kPathNotFound);
  EXPECT_FALSE(TextFileWriter::CreateNew("Q:\\Quorvel.log", &error));
  EXPECT_EQ(error, TextFileWriter::Failure::kPathNotFound);
}

// Restoring in the destructor rather than in the test body means that a failed ASSERT, which
// leaves the body early, cannot pass page 1252 on to later tests.
class AnsiLogTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(SetAnsiCodePage(1252)); }
  ~AnsiLogTest() override { SetAnsiCodePage(saved_); }
  // Initialised during construction, before SetUp changes the page, so it holds the former one.
  const int saved_ = AnsiCodePage();
  TestFolder t_;
};

TEST_F(AnsiLogTest, WrittenInTheAnsiCodePage) {
  TextFileWriter::Failure error{};
  std::unique_ptr<TextFileWriter> log = TextFileWriter::CreateNew(t_ / "a.log", &error);
  ASSERT_TRUE(log);
  EXPECT_TRUE(log->WriteLine("C:\\Spiele\\\xC3\x9C" "ber"));  // Über
  EXPECT_TRUE(log->WriteLine("5 \xE2\x82\xAC"));              // 5 €
  EXPECT_TRUE(log->Close());
  // In page 1252 Ü is the single byte DC and € is 80, where UTF-8 takes two and three bytes.
  EXPECT_EQ(ReadHostFile(t_ / "a.log"), "C:\\Spiele\\\xDC" "ber\r\n5 \x80\r\n");
}

TEST_F(AnsiLogTest, TurnsToUtf8WithAMarkForACharacterThePageLacks) {
  TextFileWriter::Failure error{};
  std::unique_ptr<TextFileWriter> log = TextFileWriter::CreateNew(t_ / "b.log", &error);
  ASSERT_TRUE(log);
  EXPECT_TRUE(log->WriteLine("\xC3\x9C" "ber"));                   // Über: in the page
  EXPECT_TRUE(log->WriteLine("\xD0\x96 and \xC4\x8C"));            // Ж and Č: not, nor a look-alike
  EXPECT_TRUE(log->WriteLine("\xC3\xA9"));                         // é: UTF-8 from now on
  EXPECT_TRUE(log->Close());
  // The second line forces the change: the first, already on disk with DC for Ü, is rewritten as
  // C3 9C behind the mark EF BB BF, and the third is then written as UTF-8 although the page has
  // é.
  EXPECT_EQ(ReadHostFile(t_ / "b.log"), "\xEF\xBB\xBF\xC3\x9C" "ber\r\n\xD0\x96 and \xC4\x8C\r\n\xC3\xA9\r\n");
  // The mark makes it UTF-8 for whoever reads it back.
  EXPECT_EQ(std::string(WithoutUtf8Mark(TextFromFile(ReadHostFile(t_ / "b.log")))).substr(0, 7), "\xC3\x9C" "ber\r\n");
}

TEST_F(AnsiLogTest, IniLinesWrittenInTheAnsiCodePageAreRead) {
  // One profile mixes both encodings: DC before a b is not valid UTF-8, C3 9C is, and both values
  // must come back as UTF-8.
  const Profile profile("[Paths]\r\nGames=C:\\Spiele\\\xDC" "ber \x80\r\nUtf8=C:\\Spiele\\\xC3\x9C" "ber\r\n");
  EXPECT_EQ(profile.Value("Paths", "Games"), "C:\\Spiele\\\xC3\x9C" "ber \xE2\x82\xAC");
  EXPECT_EQ(profile.Value("Paths", "Utf8"), "C:\\Spiele\\\xC3\x9C" "ber");
}

TEST(AnsiTextWin32, TheSystemsCodePageByDefault) {
  // Holds only while tests that change the page put it back, as AnsiLogTest does.
  EXPECT_EQ(AnsiCodePage(), static_cast<int>(GetACP()));
  EXPECT_TRUE(SetAnsiCodePage(static_cast<int>(GetACP())));
}

}  // namespace
}  // namespace platform
