// A table's usage map: which pages hold its rows. Either a bitmap kept in the
// map itself (kind 0), or a list of map pages each holding a bitmap (kind 1),
// read here with every page checked, as libmdb would read it otherwise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace launcher {

// The first page after `after` that the map marks as used: 0 when there is
// none, nullopt when the map is of an unknown kind or one of its pages cannot
// be read. `page` yields a page's bytes (valid until its next call) or nullptr.
std::optional<uint32_t> NextUsedPage(std::string_view map, uint32_t after, size_t page_size,
                                     const std::function<const unsigned char*(uint32_t)>& page);

}  // namespace launcher
