/*
 * Turns what automation reports into either a usable result or a RuntimeError. A class that is not
 * registered is the one case handed back quietly, as nullptr, so that the caller can use something
 * else. Failed calls carry the operation's name or the component's own description.
 */
#include "launcher/components/automation_call.h"

#include <cstdio>

#include "launcher/runtime_error.h"

namespace launcher {

namespace {

// The cast prints a negative status as its bit pattern: -2147024770 becomes 0x8007007E. That is 10
// characters and the terminator, within the 16.
std::string StatusText(int32_t status) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(status));
  return text;
}

}  // namespace

std::unique_ptr<platform::AutomationObject> CreateProductObject(const std::string& class_id,
                                                                const AutomationFactory& create) {
  platform::AutomationCreation creation = create(class_id);
  // Has to come before the object check, since an unregistered class has no object either and
  // would otherwise raise an error.
  if (!creation.registered) return nullptr;
  if (!creation.object) {
    throw RuntimeError(kErrCannotCreateObject, {}, " " + class_id + " (" + StatusText(creation.status) + ")");
  }
  return std::move(creation.object);
}

platform::AutomationOutcome CallProduct(platform::AutomationObject& object, const std::string& operation,
                                        const std::vector<platform::AutomationArgument>& arguments,
                                        platform::AutomationResult result) {
  using Failure = platform::AutomationOutcome::Failure;
  platform::AutomationOutcome out = object.Call(operation, arguments, result);
  switch (out.failure) {
    case Failure::kNone: return out;
    case Failure::kUnknownName: throw RuntimeError(kErrNoSuchOperation, {}, " (" + operation + ")");
    case Failure::kTypeMismatch: throw RuntimeError(kErrTypeMismatch, {}, " (" + operation + ")");
    case Failure::kNullResult: throw RuntimeError(kErrInvalidUseOfNull, {}, " (" + operation + ")");
    // Leaves the switch for the general automation error below.
    case Failure::kCallFailed: break;
  }
  // The component's own words when it gave any.
  if (!out.description.empty()) throw RuntimeError::InOwnWords(kErrAutomation, out.description);
  throw RuntimeError(kErrAutomation, {}, " in " + operation + " (" + StatusText(out.status) + ")");
}

}  // namespace launcher
