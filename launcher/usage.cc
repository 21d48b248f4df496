// The command-line help shown when the launcher is started without arguments
// or asked for it.
#include <algorithm>

#include "launcher/launcher.h"

namespace launcher {

namespace {

// Serves as the answer to --version, the heading of the printed help and the title of the usage
// box.
std::string UsageTitle(const std::string& version_text) { return std::string(kProductTitle) + " v" + version_text; }

}  // namespace

// The name goes in twice, in the syntax line and in the example. Lines are parted by \r\n and the
// last one has no break, so a caller that prints the text adds its own.
std::string UsageText(const std::string& program_name) {
  return program_name +
         " db=<db name> [id=<game id>|fn=<game filename>] [emu=<emu index>] [wait=1]\r\n"
         "\r\n"
         "e.g.  " +
         program_name +
         " db=\"Vantorra Amiga\" fn=Cannon_Fodder.adf emu=2 wait=1\r\n"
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
}

bool Launcher::AnswerHelpRequest() {
  const std::string& text = services_.argument_text;
  std::string answer;
  // The whole argument text must match, so "--help db=x" is not a help request and gives false.
  if (text == "--version") {
    answer = UsageTitle(s_.VersionText);
  } else if (text == "--help" || text == "-h") {
    answer = UsageTitle(s_.VersionText) + "\n\n" + UsageText(services_.program_name);
    // UsageText breaks lines with \r\n; remove moves the other characters forward and erase cuts
    // off the leftover tail, which leaves plain \n for the printed answer.
    answer.erase(std::remove(answer.begin(), answer.end(), '\r'), answer.end());
  } else {
    return false;
  }
  // Without a print service nothing is written, yet the request still counts as answered.
  if (services_.print) services_.print(answer + "\n");
  return true;
}

void Launcher::ShowUsage() {
  services_.dialog->Show({UsageText(services_.program_name), UsageTitle(s_.VersionText),
                          platform::DialogIcon::kInformation, platform::DialogButtons::kOk,
                          platform::DialogAnswer::kOk});
}

}  // namespace launcher
