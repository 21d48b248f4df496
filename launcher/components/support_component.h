// The product's support component as the launcher sees it: texts, ini values
// and file tests. Truth values are -1/0; a failing call raises
// RuntimeError.
#pragma once

#include <string>

#include "platform/truth.h"

namespace launcher {

using platform::kFalse;
using platform::kTrue;
using platform::ToTruth;
using platform::Truth;
using platform::TruthText;

class SupportComponent {
 public:
  virtual ~SupportComponent() = default;
  virtual std::string GetText(const std::string& section, const std::string& key,
                              const std::string& default_text) = 0;
  // The key's value, or `default_value` when the file, section or key is missing.
  virtual std::string ReadIniValue(const std::string& section, const std::string& key,
                                   const std::string& default_value, const std::string& ini_path) = 0;
  virtual void DeleteFile(const std::string& path) = 0;
  virtual Truth FileExists(const std::string& path, int32_t number, const std::string& caption) = 0;
  virtual Truth FolderExists(const std::string& path) = 0;
};

}  // namespace launcher
