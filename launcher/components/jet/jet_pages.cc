// Chunked, bounded page reads of an open Jet file; see jet_pages.h.
#include "launcher/components/jet/jet_pages.h"

#include <algorithm>

namespace launcher {

namespace {

constexpr size_t kChunks = 4;

}  // namespace

JetPages::JetPages(std::unique_ptr<platform::InputFile> file, size_t page_size, uint32_t page_count)
    : file_(std::move(file)), page_size_(page_size), page_count_(page_count), chunks_(kChunks) {}

const JetPages::Chunk* JetPages::Find(uint32_t page) {
  // The chunk of the last hit first: scans stay on one for a while.
  const Chunk& last = chunks_[last_hit_];
  if (page >= last.first && page - last.first < last.pages) return &last;
  for (size_t k = 0; k < chunks_.size(); ++k) {
    const Chunk& c = chunks_[k];
    if (c.pages > 0 && page >= c.first && page - c.first < c.pages) {
      last_hit_ = k;
      return &c;
    }
  }
  return nullptr;
}

const unsigned char* JetPages::Page(uint32_t page) {
  if (page >= page_count_ || !file_) return nullptr;
  if (const Chunk* c = Find(page)) return c->bytes.get() + static_cast<size_t>(page - c->first) * page_size_;
  // A page shortly after one already read continues a scan (a table's pages
  // may be interleaved with others'): read ahead, twice as far each time.
  // Any other (catalog, index, a record) comes alone, so a lookup by key
  // reads and touches a few pages, not a few chunks.
  uint32_t pages = 1;
  for (const Chunk& c : chunks_) {
    const uint32_t end = c.first + c.pages;
    if (c.pages > 0 && page >= end && page - end < kRunPages) {
      pages = std::max(pages, std::min(kRunPages, 2 * c.pages));
    }
  }
  return Load(page, pages);
}

void JetPages::ReadRun(uint32_t first, uint32_t count) {
  if (first >= page_count_ || !file_ || count == 0) return;
  count = std::min(count, kRunPages);
  const Chunk* c = Find(first);
  if (c && first + count <= c->first + c->pages) return;
  Load(first, count);
}

// Reads pages into the next chunk in turn; the first page's bytes, or nullptr
// when not even that page could be read.
const unsigned char* JetPages::Load(uint32_t first, uint32_t pages) {
  pages = std::min(pages, page_count_ - first);
  last_hit_ = next_victim_;
  Chunk& c = chunks_[next_victim_];
  next_victim_ = (next_victim_ + 1) % chunks_.size();
  // Not zeroed: only the pages read are ever handed out.
  if (!c.bytes) c.bytes = std::make_unique_for_overwrite<unsigned char[]>(kRunPages * page_size_);
  c.pages = 0;
  const size_t want = static_cast<size_t>(pages) * page_size_;
  size_t got = 0;
  while (got < want) {
    const int64_t n = file_->ReadAt(static_cast<uint64_t>(first) * page_size_ + got,
                                    reinterpret_cast<char*>(c.bytes.get()) + got, want - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  // Short: the file shrank since it was opened, or cannot be read. Read
  // ahead keeps what it got; the page asked for must be whole.
  if (got < page_size_) return nullptr;
  c.first = first;
  c.pages = static_cast<uint32_t>(got / page_size_);
  return c.bytes.get();
}

}  // namespace launcher
