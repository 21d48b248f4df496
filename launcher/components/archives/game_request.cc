/*
 * Resolves the links before asking what is there, so a link to a folder is refused just like the
 * folder itself.
 */
#include "launcher/components/archives/game_request.h"

#include "platform/file_ops.h"

namespace launcher {

std::optional<std::string> FindGameFile(const std::string& host_path) {
  std::optional<std::string> real = platform::RealPath(host_path);
  if (!real) return std::nullopt;
  const platform::EntryKind kind = platform::StatusOf(*real).kind;
  if (kind == platform::EntryKind::kMissing || kind == platform::EntryKind::kFolder) return std::nullopt;
  return real;
}

}  // namespace launcher
