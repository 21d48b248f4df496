// Calls into the product's own components through automation, with their
// failures raised as the launcher's runtime errors.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/automation.h"

namespace launcher {

using AutomationFactory = std::function<platform::AutomationCreation(const std::string& class_id)>;

// An object of `class_id`; nullptr when the class is not registered. A
// registered class that cannot be created raises "Cannot create object".
std::unique_ptr<platform::AutomationObject> CreateProductObject(const std::string& class_id,
                                                                const AutomationFactory& create);

// Runs `operation`; a failure it reports, an unknown operation or a result
// of the wrong kind raises RuntimeError.
platform::AutomationOutcome CallProduct(platform::AutomationObject& object, const std::string& operation,
                                        const std::vector<platform::AutomationArgument>& arguments,
                                        platform::AutomationResult result = platform::AutomationResult::kNone);

}  // namespace launcher
