// Usage maps of Jet tables; see jet_usage_map.h.
#include "launcher/components/jet/jet_usage_map.h"

namespace launcher {

namespace {

constexpr unsigned char kInlineMap = 0;
constexpr unsigned char kPagedMap = 1;
constexpr size_t kInlineBitmap = 5;   // after the kind and the first page
constexpr size_t kMapPageBitmap = 4;  // after the map page's header

uint32_t ReadU32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// The first set bit at or after `from`, or nullopt.
std::optional<uint64_t> FirstSet(const unsigned char* bits, uint64_t bit_count, uint64_t from) {
  for (uint64_t i = from; i < bit_count; ++i) {
    if ((i % 8) == 0 && bits[i / 8] == 0) {
      // Lands on the byte's last bit; the loop's ++i then goes on to the next byte.
      i += 7;  // a whole empty byte
      continue;
    }
    if (bits[i / 8] & (1u << (i % 8))) return i;
  }
  return std::nullopt;
}

}  // namespace

// Gives the first used page after `after`, 0 when there is none and nullopt when the map is
// damaged; 0 is free for this because a page found lies above `after`.
std::optional<uint32_t> NextUsedPage(std::string_view map, uint32_t after, size_t page_size,
                                     const std::function<const unsigned char*(uint32_t)>& page) {
  const auto* m = reinterpret_cast<const unsigned char*>(map.data());
  if (map.empty()) return std::nullopt;
  if (m[0] == kInlineMap) {
    if (map.size() < kInlineBitmap) return std::nullopt;
    const uint32_t first = ReadU32(m + 1);
    // With first = 10 and after = 12 the search starts at bit 3, which is page 13; when `after`
    // lies before the map, it starts at bit 0.
    const uint64_t from = after >= first ? uint64_t{after} - first + 1 : 0;
    const std::optional<uint64_t> bit = FirstSet(m + kInlineBitmap, (map.size() - kInlineBitmap) * 8, from);
    if (!bit) return 0;
    const uint64_t found = first + *bit;
    return found > UINT32_MAX ? std::nullopt : std::optional<uint32_t>(static_cast<uint32_t>(found));
  }
  if (m[0] != kPagedMap || page_size <= kMapPageBitmap) return std::nullopt;
  const uint64_t pages_per_map_page = (page_size - kMapPageBitmap) * 8;
  const size_t map_pages = (map.size() - 1) / 4;
  // Added in 64 bits, so the largest `after` does not wrap to page 0. With 4096-byte pages a map
  // page covers 32736 pages: after = 32735 starts at bit 0 of the second one.
  uint64_t offset = (uint64_t{after} + 1) % pages_per_map_page;
  for (uint64_t index = (uint64_t{after} + 1) / pages_per_map_page; index < map_pages; ++index, offset = 0) {
    const uint32_t map_page = ReadU32(m + 1 + 4 * index);
    // No map page here means that none of this stretch's pages are in use.
    if (map_page == 0) continue;
    const unsigned char* p = page(map_page);
    // Not 0, which would read as the end of the table's pages.
    if (!p) return std::nullopt;
    if (const std::optional<uint64_t> bit = FirstSet(p + kMapPageBitmap, pages_per_map_page, offset)) {
      const uint64_t found = index * pages_per_map_page + *bit;
      return found > UINT32_MAX ? std::nullopt : std::optional<uint32_t>(static_cast<uint32_t>(found));
    }
  }
  return 0;
}

}  // namespace launcher
