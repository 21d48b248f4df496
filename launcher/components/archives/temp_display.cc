#include "launcher/components/archives/temp_display.h"

#include <string_view>

#include "platform/host_path.h"
#include "platform/host_separators.h"

namespace launcher {

std::string TempDisplay(const std::string& host, const std::string& temp_host, const std::string& temp_display) {
  const std::string_view separators = platform::kHostSeparators;
  if (temp_display.empty() || host.size() <= temp_host.size() || host.compare(0, temp_host.size(), temp_host) != 0 ||
      separators.find(host[temp_host.size()]) == std::string_view::npos) {
    return host;
  }
  std::string text = temp_display;
  if (text.back() != '\\') text += '\\';
  for (size_t i = temp_host.size() + 1; i < host.size(); ++i) text += host[i] == '/' ? '\\' : host[i];
  return platform::PathWithHost(text);
}

}  // namespace launcher
