// Handing the located game to the launch engine and logging its outcome.
#include "launcher/launcher.h"
#include "launcher/runtime_error.h"

namespace launcher {

void Launcher::LaunchGame(int32_t emulator_index) {
  GameRecord& game = s_.Game;
  if (game.LaunchFlag != kTrue) {
    Fail("Gamefile [" + game.FileName + "] not found in any of your game paths: ");
  }
  int32_t path_index = 0;
  const std::string located = LocateGameFile(path_index, game.FileName);
  // LocateGameFile returns an empty string on success and a message otherwise. The abort marker is
  // non-empty too, so it has to be tested before the general case.
  if (located == "~~ABORTED~~") {
    Fail("Launching game  [" + game.FileName + "] was aborted by user");
  } else if (!located.empty()) {
    Fail("Gamefile [" + game.FileName + "] not located: " + located);
  }
  std::string file_to_run = game.FileToRun;
  if (path_index < 0 || path_index >= static_cast<int32_t>(s_.GamePaths.size())) {
    throw RuntimeError(kErrSubscriptOutOfRange);
  }
  std::string game_path = s_.GamePaths[static_cast<size_t>(path_index)].Path + game.FileName;
  WriteLog("Attempting to launch found game file [" + game_path + "] in emulator [" +
               std::to_string(emulator_index) + "]",
           1);

  // Declared outside the block so that the text outlives the engine, which is destroyed at the
  // closing brace, or during unwinding if RunGame throws.
  std::string result;
  {
    std::unique_ptr<LaunchEngine> engine = services_.create_launch_engine(s_);
    engine->SetInitialSwitch(kTrue);
    engine->SetDatabaseName(s_.DatabaseName);
    engine->SetReZipNotify(s_.ReZipNotify);
    engine->SetReZipOptions(s_.ReZipGames, s_.ReZipAsk, s_.ReZipAdditional);
    engine->SetReZipLegacy(s_.ReZipLegacy);
    if (s_.Params.Wait == kTrue) engine->SetWaitForExit(kTrue);
    result = engine->RunGame(emulator_index, game_path, game.FilenameIndex, file_to_run, s_.TempFolder.FullPath,
                             kTrue, game.PlayersFrom, game.PlayersTo, game.Control, game.Comment, game.V_Comment,
                             game.V_PalNTSC, game.V_TrueDriveEmu, game.Zandrel);
  }  // the engine is released before its result is written

  // Any text counts as failure, even a single space.
  if (!result.empty()) Fail("ZANDREL failed running game [" + game_path + "]: " + result);
  WriteLog("Game Launched by ZANDREL - no errors reported", 1);
}

}  // namespace launcher
