/*
 * Checks the placeholder values by expanding short templates against them, the way an emulator's
 * arguments use them. Most tests start from SampleGame and change the one field or path they are
 * about.
 */
#include "launcher/components/launch_engine/game_placeholders.h"

#include <gtest/gtest.h>

namespace launcher {
namespace {

// The game and the temporary folder in each system's own form (Z: is the
// POSIX root in the default drive map).
#ifdef _WIN32
constexpr char kGame[] = "C:\\My Games\\Pixel Pioneers [Demo].d64";
constexpr char kGameFolder[] = "C:\\My Games";
constexpr char kTempHost[] = "C:\\Temp\\Quorvel Temp";
constexpr char kTemp[] = "C:\\Temp\\Quorvel Temp\\";
#else
constexpr char kGame[] = "/srv/My Games/Pixel Pioneers [Demo].d64";
constexpr char kGameFolder[] = "/srv/My Games";
constexpr char kTempHost[] = "/tmp/Quorvel Temp";
// The same folder as kTempHost, but with a closing separator, so the %TEMP% case also checks that
// the separator is removed.
constexpr char kTemp[] = "Z:\\tmp\\Quorvel Temp\\";
#endif

// Gives the first argument, or the error text behind "error: ", so that success and failure can
// both be compared as one string.
std::string Expand(const Placeholders& values, const std::string& text) {
  std::vector<std::string> args;
  std::string error;
  if (!ExpandTemplate(text, values, &args, &error)) return "error: " + error;
  return args.empty() ? "(none)" : args[0];
}

GameRequest SampleGame() {
  GameRequest game;
  game.database_name = "Demo";
  game.temp_display = kTemp;
  game.file_to_run = "Inner File.prg";
  game.filename_index = 2;
  game.players_from = 1;
  game.players_to = 4;
  game.control = 3;
  game.pal_ntsc = 1;
  game.true_drive = true;
  // ROM and Database clash with built-in names on purpose: the test below expects the built-in
  // values to win, while Cart, which clashes with nothing, comes through.
  game.zandrel = "Cart=x.crt\r\nROM=/etc/passwd\r\nDatabase=Other";
  return game;
}

TEST(GamePlaceholdersTest, GivesEveryBuiltIn) {
  const Placeholders values = GamePlaceholders(SampleGame(), kGame);
  // The paths hold blanks, so these cases also show that an expanded value stays within one
  // argument.
  const std::pair<const char*, const char*> cases[] = {
      {"%ROM%", kGame},
      {"%ROMDIR%", kGameFolder},
      {"%ROMFILE%", "Pixel Pioneers [Demo].d64"},
      {"%BASENAME%", "Pixel Pioneers [Demo]"},
      {"%DATABASE%", "Demo"},
      {"%TEMP%", kTempHost},
      {"%FILETORUN%", "Inner File.prg"},
      {"%FILEINDEX%", "2"},
      {"%PLAYERSFROM%", "1"},
      {"%PLAYERSTO%", "4"},
      {"%PALNTSC%", "1"},
      {"%CONTROL%", "3"},
      {"%TRUEDRIVE%", "1"},
      {"%Cart%", "x.crt"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(Expand(values, text), expected) << text;
}

TEST(GamePlaceholdersTest, BaseNameDropsOnlyTheLastExtension) {
  // The last two rows guard the edges: a dot at the start of the name is no extension, and a dot
  // in the folder must not be taken for one.
  const std::pair<const char*, const char*> cases[] = {
      {"/g/a.b.adf", "a.b"},
      {"/g/NoExtension", "NoExtension"},
      {"/g/.hidden", ".hidden"},
      {"/g.d/file", "file"},
  };
  for (const auto& [path, expected] : cases) {
    EXPECT_EQ(Expand(GamePlaceholders(SampleGame(), path), "%BASENAME%"), expected) << path;
  }
}

TEST(GamePlaceholdersTest, FalseTrueDriveIsZero) {
  GameRequest game = SampleGame();
  game.true_drive = false;
  EXPECT_EQ(Expand(GamePlaceholders(game, kGame), "%TRUEDRIVE%"), "0");
}

TEST(GamePlaceholdersTest, TemporaryFolderOnNoDriveFailsOnlyWhenUsed) {
  GameRequest game = SampleGame();
  // Needs Q: to be no drive. Building the table still succeeds, and %ROM% works; only expanding
  // %TEMP% reports the reason.
  game.temp_display = "Q:\\Temp\\";
  const Placeholders values = GamePlaceholders(game, kGame);
  EXPECT_EQ(Expand(values, "%ROM%"), kGame);
  EXPECT_EQ(Expand(values, "%TEMP%"),
            "error: the placeholder %TEMP% has no value: the temporary folder \"Q:\\Temp\\\" is not on any drive");
}

}  // namespace
}  // namespace launcher
