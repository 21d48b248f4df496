// Stand-in emulator for tests that plays a game: `edit_game <game file>
// <text> [<new file> <content>]` appends the text to the game file (a saved
// disk) and, when asked, writes a new file beside it (a high-score file).
// Exits with 2 when either cannot be written.
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3 && argc != 5) return 2;
  {
    std::ofstream game(argv[1], std::ios::binary | std::ios::app);
    game << argv[2];
    if (!game.flush()) return 2;
  }
  if (argc == 5) {
    const std::filesystem::path beside = std::filesystem::path(argv[1]).parent_path() / argv[3];
    std::ofstream added(beside, std::ios::binary | std::ios::trunc);
    added << argv[4];
    if (!added.flush()) return 2;
  }
  return 0;
}
