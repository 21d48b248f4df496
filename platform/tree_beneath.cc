/*
 * Turns a relative path into parts fit for a level-by-level walk; on refusal, parts already cut
 * stay in the output.
 */
#include "platform/tree_beneath.h"

namespace platform {

bool SplitRelative(const std::string& relative, std::vector<std::string>* parts) {
  size_t start = 0;
  // The `<=` gives one more round after a trailing "/", so "a/" yields an empty last part and is
  // refused.
  while (start <= relative.size()) {
    size_t end = relative.find('/', start);
    if (end == std::string::npos) end = relative.size();
    std::string part = relative.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    parts->push_back(std::move(part));
    start = end + 1;
  }
  return !parts->empty();
}

}  // namespace platform
