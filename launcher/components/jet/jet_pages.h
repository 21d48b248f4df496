// The pages of an open Jet file. A scan reads in chunks of several pages with
// one system call each, so that thousands of pages cost a few hundred reads:
// the runs a table plans from its usage map, or else guessed from the pages
// asked for; a page on its own (catalog, index, one record) is read alone.
// Reads past the end fail instead of returning short pages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/file_stream.h"

namespace launcher {

class JetPages {
 public:
  JetPages(std::unique_ptr<platform::InputFile> file, size_t page_size, uint32_t page_count);
  JetPages(const JetPages&) = delete;
  JetPages& operator=(const JetPages&) = delete;

  size_t page_size() const { return page_size_; }
  uint32_t page_count() const { return page_count_; }

  // The most pages one read takes. Twice as many would save a tenth of the
  // reading but cost a fresh 128 KB a chunk, which the C library maps anew
  // each time (and a page fault a page).
  static constexpr uint32_t kRunPages = 16;

  // The page's bytes, valid until the next call; nullptr when the page lies
  // outside the file or cannot be read.
  const unsigned char* Page(uint32_t page);

  // Reads `count` pages (at most kRunPages) from `first` on with one call,
  // unless they are at hand already, for Page() to give.
  void ReadRun(uint32_t first, uint32_t count);

 private:
  struct Chunk {
    uint32_t first = 0;  // page number
    uint32_t pages = 0;  // 0 while empty
    std::unique_ptr<unsigned char[]> bytes;
  };

  const Chunk* Find(uint32_t page);
  const unsigned char* Load(uint32_t first, uint32_t pages);

  std::unique_ptr<platform::InputFile> file_;
  size_t page_size_;
  uint32_t page_count_;
  // A scan and the long values it follows each keep a chunk of their own.
  std::vector<Chunk> chunks_;
  size_t next_victim_ = 0;
  size_t last_hit_ = 0;
};

}  // namespace launcher
