// The support component on this platform: texts are the defaults, ini files
// are read with the Windows private-profile rules, file tests go through the
// platform layer.
#pragma once

#include <map>
#include <string>

#include "launcher/components/support_component.h"
#include "platform/private_profile.h"

namespace launcher {

class LocalSupportComponent : public SupportComponent {
 public:
  std::string GetText(const std::string& section, const std::string& key, const std::string& default_text) override;
  std::string ReadIniValue(const std::string& section, const std::string& key, const std::string& default_value,
                           const std::string& ini_path) override;
  void DeleteFile(const std::string& path) override;
  Truth FileExists(const std::string& path, int32_t number, const std::string& caption) override;
  Truth FolderExists(const std::string& path) override;

 private:
  // Ini files read during this run: the launcher reads many keys of one file
  // and never writes them.
  std::map<std::string, platform::Profile> ini_cache_;
};

}  // namespace launcher
