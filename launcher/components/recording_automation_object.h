// For tests: an automation object that records each call as its name and
// every argument's kind and value, and answers as the test says.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/automation.h"

namespace launcher {

class RecordingAutomationObject : public platform::AutomationObject {
 public:
  struct Log {
    // "Name(kind:value,...)"; kinds: bool, i4, bstr, i4&, bstr&, var&i4, var&bstr.
    std::vector<std::string> calls;
    // The caller's values that by-reference arguments referred to, in call order.
    std::vector<const void*> referred;
    // Answers by operation name; an operation not named succeeds with "" / false.
    std::map<std::string, platform::AutomationOutcome> answers;
    bool released = false;
  };
  explicit RecordingAutomationObject(Log* log) : log_(log) {}
  ~RecordingAutomationObject() override { log_->released = true; }

  platform::AutomationOutcome Call(const std::string& operation,
                                   const std::vector<platform::AutomationArgument>& arguments,
                                   platform::AutomationResult) override {
    using Kind = platform::AutomationArgument::Kind;
    std::string call = operation + "(";
    for (size_t i = 0; i < arguments.size(); ++i) {
      const platform::AutomationArgument& a = arguments[i];
      if (i) call += ",";
      switch (a.kind) {
        case Kind::kTruth: call += "bool:" + std::to_string(a.number); break;
        case Kind::kInt32: call += "i4:" + std::to_string(a.number); break;
        case Kind::kText: call += "bstr:" + a.text; break;
        case Kind::kInt32Ref: call += "i4&:" + std::to_string(*a.number_ref); break;
        case Kind::kTextRef: call += "bstr&:" + *a.text_ref; break;
        case Kind::kVariantInt32Ref: call += "var&i4:" + std::to_string(*a.number_ref); break;
        case Kind::kVariantTextRef: call += "var&bstr:" + *a.text_ref; break;
      }
      if (a.number_ref) log_->referred.push_back(a.number_ref);
      if (a.text_ref) log_->referred.push_back(a.text_ref);
    }
    log_->calls.push_back(call + ")");
    auto it = log_->answers.find(operation);
    return it == log_->answers.end() ? platform::AutomationOutcome{} : it->second;
  }

 private:
  Log* log_;
};

}  // namespace launcher
