// No automation classes here: every class counts as not registered.
#include "platform/automation.h"

namespace platform {

AutomationCreation CreateAutomationObject(const std::string&) { return {}; }

}  // namespace platform
