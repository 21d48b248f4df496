/*
 * Serves the support calls without an automation object. Everything but ini reading is stateless
 * and either echoes its argument or asks the platform layer directly. ReadIniValue keeps parsed
 * profiles in ini_cache_, so a file is read from disk at the first request for its path and
 * answered from memory after that.
 */
#include "launcher/components/local_support_component.h"

#include <optional>

#include "launcher/runtime_error.h"
#include "platform/files.h"
#include "platform/private_profile.h"

namespace launcher {

namespace {
// Far beyond any real ini file; a larger one is treated as missing.
constexpr size_t kIniSizeLimit = size_t{64} << 20;
}  // namespace

std::string LocalSupportComponent::GetText(const std::string&, const std::string&, const std::string& default_text) {
  return default_text;
}

std::string LocalSupportComponent::ReadIniValue(const std::string& section, const std::string& key,
                                                const std::string& default_value, const std::string& ini_path) {
  auto it = ini_cache_.find(ini_path);
  if (it == ini_cache_.end()) {
    std::optional<std::string> content = platform::ReadFileBytes(ini_path, kIniSizeLimit);
    // A file that cannot be read is cached too, as an empty profile: every later key of that path
    // then yields its default without another disk access, even if the file has appeared since.
    it = ini_cache_.emplace(ini_path, platform::Profile(content ? *content : std::string())).first;
  }
  std::optional<std::string> value = it->second.Value(section, key);
  return value ? *value : default_value;
}

void LocalSupportComponent::DeleteFile(const std::string& path) {
  if (!platform::DeleteFile(path)) throw RuntimeError(kErrPermissionDenied);
}

Truth LocalSupportComponent::FileExists(const std::string& path, int32_t, const std::string&) {
  return ToTruth(platform::FileExists(path));
}

Truth LocalSupportComponent::FolderExists(const std::string& path) { return ToTruth(platform::FolderExists(path)); }

}  // namespace launcher
