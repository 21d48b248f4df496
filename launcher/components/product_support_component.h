// The product's own support component, reached through automation where the
// product is installed.
#pragma once

#include <memory>

#include "launcher/components/support_component.h"
#include "platform/automation.h"

namespace launcher {

inline constexpr char kSupportComponentClass[] = "{1C1FD8E6-E1A5-4C41-BA25-61C114C2DF06}";

// Interchangeable with LocalSupportComponent behind the SupportComponent interface.
class ProductSupportComponent : public SupportComponent {
 public:
  explicit ProductSupportComponent(std::unique_ptr<platform::AutomationObject> object);

  // The parameters stay const although the component takes these texts by reference; what it might
  // write to them is dropped.
  std::string GetText(const std::string& section, const std::string& key, const std::string& default_text) override;
  std::string ReadIniValue(const std::string& section, const std::string& key, const std::string& default_value,
                           const std::string& ini_path) override;
  void DeleteFile(const std::string& path) override;
  Truth FileExists(const std::string& path, int32_t number, const std::string& caption) override;
  Truth FolderExists(const std::string& path) override;

 private:
  // Sole owner of the automation object. It must not be null, since every method dereferences it
  // without a check.
  std::unique_ptr<platform::AutomationObject> object_;
};

}  // namespace launcher
