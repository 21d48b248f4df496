/*
 * Keeps one count per folder in a map shared by the whole process, read and changed only under its
 * mutex, so threads may count and ask at once.
 */
#include "platform/folder_listings.h"

#include <map>
#include <mutex>

namespace platform {

namespace {

struct Listings {
  std::mutex mutex;
  std::map<std::string, uint64_t> count;
};

Listings& All() {
  static Listings* listings = new Listings();  // never destroyed: listings may run during exit
  return *listings;
}

}  // namespace

void CountFolderListing(const std::string& host_folder) {
  Listings& all = All();
  std::lock_guard<std::mutex> lock(all.mutex);
  ++all.count[host_folder];
}

uint64_t FolderListingsOf(const std::string& host_folder) {
  Listings& all = All();
  std::lock_guard<std::mutex> lock(all.mutex);
  // find, unlike [], adds no entry for a folder never counted.
  auto it = all.count.find(host_folder);
  return it == all.count.end() ? 0 : it->second;
}

}  // namespace platform
