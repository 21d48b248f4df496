// Which support component and launch engine a run uses: the product's own,
// through automation, where the product has registered it, or ours. The
// setting [Quorvel] Components of "Vantorra.ini" beside the launcher says
// "product" (the default: the product's where registered) or "own" (ours
// always); each component is chosen on its own.
#pragma once

#include <memory>
#include <string>

#include "launcher/components/automation_call.h"
#include "launcher/components/launch_engine/launch_engine.h"
#include "launcher/components/support_component.h"

namespace launcher {

enum class ComponentSource { kProductWhereRegistered, kOwn };

// The setting in `program_folder` (Windows form); an unknown value raises
// RuntimeError naming it.
ComponentSource ComponentSetting(const std::string& program_folder);

std::unique_ptr<SupportComponent> CreateSupportComponent(ComponentSource source,
                                                         AutomationFactory create = platform::CreateAutomationObject);
std::unique_ptr<LaunchEngine> CreateChosenLaunchEngine(ComponentSource source, const std::string& program_folder,
                                                       AutomationFactory create = platform::CreateAutomationObject);

}  // namespace launcher
