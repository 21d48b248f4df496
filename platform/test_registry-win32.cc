/*
 * Reads one text value of the current user's registry into a fixed buffer, treating every failure
 * of the call as an absent value.
 */
#include "platform/test_registry.h"

#include "platform/wide_text.h"
#include "platform/windows_api.h"

namespace platform {

std::optional<std::string> UserRegistryText(const std::string& key, const std::string& name) {
  wchar_t data[1024];
  DWORD size = sizeof data;
  if (RegGetValueW(HKEY_CURRENT_USER, Wide(key).c_str(), Wide(name).c_str(), RRF_RT_REG_SZ, nullptr, data, &size) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  return Utf8(std::wstring(data));
}

}  // namespace platform
