/*
 * Splits the text into words and makes each a NAME=VALUE entry, stopping at the first bad word.
 */
#include "launcher/components/launch_engine/environment_template.h"

#include "platform/command_line.h"

namespace launcher {

bool ExpandEnvironment(const std::string& text, const Placeholders& values, std::vector<std::string>* entries,
                       std::string* error) {
  entries->clear();
  // Splitting comes before expansion, so blanks inside a placeholder's value cannot start a new
  // entry.
  for (const std::string& word : platform::SplitArguments(text)) {
    // The first "=" divides the word: "A=b=c" sets A to "b=c", and "=x" is refused for its empty
    // name.
    const size_t eq = word.find('=');
    if (eq == std::string::npos || eq == 0) {
      *error = "Environment: \"" + word + "\" is not NAME=VALUE";
      return false;
    }
    const std::string name = word.substr(0, eq);
    if (name.find('%') != std::string::npos) {
      *error = "Environment: the name in \"" + word + "\" holds a \"%\"; placeholders go in values only";
      return false;
    }
    std::string value;
    if (!ExpandPlaceholders(word.substr(eq + 1), "the value", values, &value, error)) {
      *error = "Environment: " + *error;
      return false;
    }
    entries->push_back(name + "=" + value);
  }
  return true;
}

}  // namespace launcher
