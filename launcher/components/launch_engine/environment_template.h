// An emulator's Environment= entry made into the variables it is started
// with: "NAME=VALUE" words, split as arguments are, with placeholders in the
// values only, so no game's value can choose which variable it sets.
#pragma once

#include <string>
#include <vector>

#include "launcher/components/launch_engine/argument_template.h"

namespace launcher {

// The "NAME=VALUE" entries of `text`; false with the reason in *error on a
// word that is not NAME=VALUE, a name holding "%", or a value's placeholder
// error.
bool ExpandEnvironment(const std::string& text, const Placeholders& values, std::vector<std::string>* entries,
                       std::string* error);

}  // namespace launcher
