// For the Windows tests only: a text value read back from the registry of
// the user running the tests.
#pragma once

#include <optional>
#include <string>

namespace platform {

// HKEY_CURRENT_USER\<key>, value `name`; nullopt when it is not there.
std::optional<std::string> UserRegistryText(const std::string& key, const std::string& name);

}  // namespace platform
