// Objects of other programs reached through automation: created by their
// class identifier and asked to run their operations by name, with each
// argument in the kind the operation takes. Only Windows registers such
// classes; elsewhere none is ever found.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// One argument, in the kind the called operation declares it. A variant
// passed by value arrives as what it holds, so an integer or a truth value
// in a variant is passed as kInt32 or kTruth.
struct AutomationArgument {
  enum class Kind {
    kTruth,            // -1/0
    kInt32,
    kText,
    kInt32Ref,         // the caller's own integer, which the operation may change
    kTextRef,          // the caller's own text, which the operation may change
    kVariantInt32Ref,  // a variant by reference that refers to the caller's integer
    kVariantTextRef,   // a variant by reference that refers to the caller's text
  };

  static AutomationArgument Truth(int16_t value) { return {Kind::kTruth, value, {}, nullptr, nullptr}; }
  static AutomationArgument Int32(int32_t value) { return {Kind::kInt32, value, {}, nullptr, nullptr}; }
  static AutomationArgument Text(std::string value) { return {Kind::kText, 0, std::move(value), nullptr, nullptr}; }
  static AutomationArgument Int32Ref(int32_t& value) { return {Kind::kInt32Ref, 0, {}, &value, nullptr}; }
  static AutomationArgument TextRef(std::string& value) { return {Kind::kTextRef, 0, {}, nullptr, &value}; }
  static AutomationArgument VariantInt32Ref(int32_t& value) {
    return {Kind::kVariantInt32Ref, 0, {}, &value, nullptr};
  }
  static AutomationArgument VariantTextRef(std::string& value) {
    return {Kind::kVariantTextRef, 0, {}, nullptr, &value};
  }

  Kind kind;
  int32_t number;
  std::string text;
  int32_t* number_ref;
  std::string* text_ref;
};

// What the caller takes from an operation's result.
enum class AutomationResult { kNone, kText, kTruth };

struct AutomationOutcome {
  enum class Failure {
    kNone,
    kUnknownName,   // the object has no operation of that name
    kTypeMismatch,  // the result is not of the kind asked for
    kNullResult,    // the result is Null where a value was asked for
    kCallFailed,    // the operation reported a failure
  };
  Failure failure = Failure::kNone;
  int32_t status = 0;       // the system's status of a failure
  std::string description;  // the object's own words for a failure; "" when it gave none
  std::string text;         // AutomationResult::kText
  int16_t truth = 0;        // AutomationResult::kTruth: -1 or 0
};

class AutomationObject {
 public:
  virtual ~AutomationObject() = default;
  // Runs `operation` with `arguments` in their declared order. Values passed
  // by reference get what the operation left in them when it succeeded.
  virtual AutomationOutcome Call(const std::string& operation, const std::vector<AutomationArgument>& arguments,
                                 AutomationResult result) = 0;
};

struct AutomationCreation {
  bool registered = false;                   // the system knows the class
  std::unique_ptr<AutomationObject> object;  // nullptr when not registered or not created
  int32_t status = 0;                        // why a registered class was not created
};

// Creates an object of the class `class_id` ("{xxxxxxxx-...}"), in this
// process or in a server program of its own, whichever the class offers.
AutomationCreation CreateAutomationObject(const std::string& class_id);

}  // namespace platform
