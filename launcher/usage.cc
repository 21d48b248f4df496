// The command-line help shown when the launcher is started without arguments.
#include "launcher/launcher.h"

namespace launcher {

const std::string& UsageText() {
  static const std::string text =
      "Quorvel.exe db=<db name> [id=<game id>|fn=<game filename>] [emu=<emu index>] [wait=1]\r\n"
      "\r\n"
      "e.g.  Quorvel.exe db=\"Vantorra Amiga\" fn=Cannon_Fodder.adf emu=2 wait=1\r\n"
      "\r\n"
      "db=<db name>\t\tRequired. Name of Vantorra database containing game to launch.\r\n"
      "\r\n"
      "id=<game id>\t\tRequired if 'fn' argument is not specified.\r\n"
      "\t\t\tThis is the Vantorra Game ID of the game to launch.\r\n"
      "\r\n"
      "fn=<game filename>\tRequired if 'id' argument is not specified.\r\n"
      "\t\t\tThis is the Vantorra Game Filename of the game to launch.\r\n"
      "\t\t\tCan be a path-less filename, or can include the relative path\r\n"
      "\t\t\tstored for the game in the Vantorra database (with/without filename extension).\r\n"
      "\r\n"
      "emu=<emu index>\t\tOptional. If specified, the corresponding emulator from\r\n"
      "\t\t\tthe database's Emulators.ini file will be used. Defaults to the default\r\n"
      "\t\t\temulator used when someone clicks the 'Play Game' button in Vantorra.\r\n"
      "\r\n"
      "wait=1\t\t\tOptional. Causes Quorvel to wait until the emulator is closed\r\n"
      "\t\t\tbefore quitting.";
  return text;
}

void Launcher::ShowUsage() {
  services_.dialog->Show({UsageText(), std::string(kProductTitle) + " v" + s_.VersionText,
                          platform::DialogIcon::kInformation, platform::DialogButtons::kOk,
                          platform::DialogAnswer::kOk});
}

}  // namespace launcher
