// Lookups through a Jet 4 table's unique single-column indexes (the primary
// key among them): the index definitions of the table definition page, and
// one walk down an index's B-tree to the entry of a key. Every page is checked
// before it is read; anything unexpected gives "no answer", never a guess,
// and the caller still checks the row it is pointed to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace launcher {

struct JetIndexDefinition {
  unsigned column_number = 0;  // as in the column definitions
  uint32_t first_page = 0;     // the root of the B-tree
};

// The unique, ascending, single-column indexes of a table whose definition
// fits on its first page `tdef`; empty when it does not or looks odd.
std::vector<JetIndexDefinition> ReadJet4UniqueIndexes(const unsigned char* tdef, size_t page_size);

// The key bytes a Long Integer value has in an ascending index.
std::string Jet4LongIntegerKey(int32_t value);

// The data page and row (page << 8 | row) an index entry with exactly `key`
// points to; nullopt when there is none or the index cannot be walked.
// `page` yields a page's bytes (valid until its next call) or nullptr.
std::optional<uint32_t> FindJet4IndexEntry(const std::function<const unsigned char*(uint32_t)>& page,
                                           size_t page_size, uint32_t table_page, uint32_t root,
                                           const std::string& key);

}  // namespace launcher
