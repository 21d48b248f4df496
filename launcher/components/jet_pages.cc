// Chunked, bounded page reads of an open Jet file; see jet_pages.h.
#include "launcher/components/jet_pages.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace launcher {

namespace {

constexpr uint32_t kChunkPages = 16;
constexpr size_t kChunks = 4;

}  // namespace

JetPages::JetPages(int fd, size_t page_size, uint32_t page_count)
    : fd_(fd), page_size_(page_size), page_count_(page_count), chunks_(kChunks) {}

JetPages::~JetPages() {
  if (fd_ >= 0) close(fd_);
}

const unsigned char* JetPages::Page(uint32_t page) {
  if (page >= page_count_ || fd_ < 0) return nullptr;
  // The chunk of the last hit first: scans stay on one for a while.
  const Chunk& last = chunks_[last_hit_];
  if (page - last.first < last.pages && page >= last.first) {
    return last.bytes.get() + static_cast<size_t>(page - last.first) * page_size_;
  }
  for (size_t k = 0; k < chunks_.size(); ++k) {
    const Chunk& c = chunks_[k];
    if (c.pages > 0 && page >= c.first && page - c.first < c.pages) {
      last_hit_ = k;
      return c.bytes.get() + static_cast<size_t>(page - c.first) * page_size_;
    }
  }
  last_hit_ = next_victim_;
  Chunk& c = chunks_[next_victim_];
  next_victim_ = (next_victim_ + 1) % chunks_.size();
  const uint32_t first = page - page % kChunkPages;
  const uint32_t pages = std::min(kChunkPages, page_count_ - first);
  if (!c.bytes) c.bytes = std::make_unique<unsigned char[]>(kChunkPages * page_size_);
  c.pages = 0;
  const size_t want = static_cast<size_t>(pages) * page_size_;
  size_t got = 0;
  while (got < want) {
    const ssize_t n = pread(fd_, c.bytes.get() + got, want - got, static_cast<off_t>(first * page_size_ + got));
    if (n < 0 && errno == EINTR) continue;
    // The file shrank since it was opened, or cannot be read.
    if (n <= 0) return nullptr;
    got += static_cast<size_t>(n);
  }
  c.first = first;
  c.pages = pages;
  return c.bytes.get() + static_cast<size_t>(page - first) * page_size_;
}

}  // namespace launcher
