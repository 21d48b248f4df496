/*
 * Joins the command line as plain text with the target in double quotes, so only a target that
 * passes FitsInQuotes arrives whole.
 */
#include "jobrunner/registration_command.h"

namespace jobrunner {

std::string RegistrationCommandLine(const std::string& command_prefix, const std::string& target, bool silent,
                                    bool unregister) {
  std::string line = command_prefix + " regsvr32.exe ";
  if (silent) line += "/s ";
  if (unregister) line += "/u ";
  return line + "\"" + target + "\"";
}

bool FitsInQuotes(const std::string& target) {
  // An empty target fits; testing for it first keeps back() off an empty string.
  return target.find('"') == std::string::npos && (target.empty() || target.back() != '\\');
}

}  // namespace jobrunner
