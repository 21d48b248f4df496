/*
 * Decides between the product's components and the launcher's own. ComponentSetting reads the
 * choice from the ini file, and the caller hands it to the two creation functions. Each of these
 * tries the product's class first unless the setting is "own", and builds ours when that class is
 * not registered. A registered class that fails to create raises an error instead of falling back.
 */
#include "launcher/components/component_choice.h"

#include <optional>

#include "launcher/components/launch_engine/emulator_engine.h"
#include "launcher/components/local_support_component.h"
#include "launcher/components/product_launch_engine.h"
#include "launcher/components/product_support_component.h"
#include "launcher/runtime_error.h"
#include "platform/files.h"
#include "platform/letter_case.h"
#include "platform/private_profile.h"

namespace launcher {

namespace {
// Far beyond any real ini file; a larger one is treated as missing.
constexpr size_t kIniSizeLimit = size_t{1} << 20;
}  // namespace

ComponentSource ComponentSetting(const std::string& program_folder) {
  std::string folder = program_folder;
  if (folder.empty() || folder.back() != '\\') folder += '\\';
  const std::string path = folder + "Vantorra.ini";
  std::optional<std::string> content = platform::ReadFileBytes(path, kIniSizeLimit);
  std::optional<std::string> value =
      content ? platform::ProfileValue(*content, "Quorvel", "Components") : std::nullopt;
  // A missing file, a missing key and an empty value all lead to the default. The null check comes
  // first because the later ones read the value.
  if (!value || value->empty() || platform::EqualsIgnoringCase(*value, "product")) {
    return ComponentSource::kProductWhereRegistered;
  }
  if (platform::EqualsIgnoringCase(*value, "own")) return ComponentSource::kOwn;
  throw RuntimeError(kErrInvalidProcedureCall, {},
                     ": [Quorvel] Components=" + *value + " in " + path + " (product or own)");
}

// With kOwn the factory is never called.
std::unique_ptr<SupportComponent> CreateSupportComponent(ComponentSource source, AutomationFactory create) {
  if (source == ComponentSource::kProductWhereRegistered) {
    if (auto object = CreateProductObject(kSupportComponentClass, create)) {
      return std::make_unique<ProductSupportComponent>(std::move(object));
    }
  }
  return std::make_unique<LocalSupportComponent>();
}

// The program folder matters only to our own engine; the product's is built from its automation
// object alone.
std::unique_ptr<LaunchEngine> CreateChosenLaunchEngine(ComponentSource source, const std::string& program_folder,
                                                       AutomationFactory create) {
  if (source == ComponentSource::kProductWhereRegistered) {
    if (auto object = CreateProductObject(kLaunchEngineClass, create)) {
      return std::make_unique<ProductLaunchEngine>(std::move(object));
    }
  }
  return CreateLaunchEngine(program_folder);
}

}  // namespace launcher
