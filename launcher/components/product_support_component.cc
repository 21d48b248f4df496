/*
 * Passes every support call on to the owned automation object through CallProduct and unpacks the
 * one field of the outcome that fits the requested result kind. Nothing is remembered between
 * calls, so each ini value is asked for afresh. Texts travel by value or by reference depending on
 * the operation, and the by-reference ones go through local copies.
 */
#include "launcher/components/product_support_component.h"

#include "launcher/components/automation_call.h"

namespace launcher {

namespace {
using Arg = platform::AutomationArgument;
using platform::AutomationResult;
}  // namespace

ProductSupportComponent::ProductSupportComponent(std::unique_ptr<platform::AutomationObject> object)
    : object_(std::move(object)) {}

// The texts it takes by reference are copies: the launcher passes constants
// and reads nothing back.
std::string ProductSupportComponent::GetText(const std::string& section, const std::string& key,
                                             const std::string& default_text) {
  // Named locals rather than temporaries, because the arguments point at these strings until the
  // call has returned.
  std::string s = section, k = key, d = default_text;
  return CallProduct(*object_, "GetText", {Arg::TextRef(s), Arg::TextRef(k), Arg::TextRef(d)}, AutomationResult::kText)
      .text;
}

std::string ProductSupportComponent::ReadIniValue(const std::string& section, const std::string& key,
                                                  const std::string& default_value, const std::string& ini_path) {
  std::string s = section, k = key, d = default_value, p = ini_path;
  return CallProduct(*object_, "ReadIniValue", {Arg::TextRef(s), Arg::TextRef(k), Arg::TextRef(d), Arg::TextRef(p)},
                     AutomationResult::kText)
      .text;
}

void ProductSupportComponent::DeleteFile(const std::string& path) {
  // Plain Text here, so the caller's constant path needs no copy.
  CallProduct(*object_, "DeleteFile", {Arg::Text(path)});
}

Truth ProductSupportComponent::FileExists(const std::string& path, int32_t number, const std::string& caption) {
  // The number and caption matter only on this route; LocalSupportComponent ignores both.
  return CallProduct(*object_, "FileExists", {Arg::Text(path), Arg::Int32(number), Arg::Text(caption)},
                     AutomationResult::kTruth)
      .truth;
}

Truth ProductSupportComponent::FolderExists(const std::string& path) {
  return CallProduct(*object_, "FolderExists", {Arg::Text(path)}, AutomationResult::kTruth).truth;
}

}  // namespace launcher
