// An open Jet 3 or Jet 4 file: its pages, its layout, the tables its catalog
// (MSysObjects) lists and the tables read so far. Opening checks the header
// and reads the catalog; what cannot be read raises 3343, a missing file 3024.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "launcher/components/jet/jet_format.h"
#include "launcher/components/jet/jet_pages.h"
#include "launcher/components/jet/jet_table.h"

namespace launcher {

struct JetCatalogEntry {
  std::string name;
  uint32_t page = 0;  // of the table's definition
};

class JetFile {
 public:
  // `path` is the name errors give; `host` is where the file lies.
  static std::shared_ptr<JetFile> Open(const std::string& path, const std::string& host);

  ~JetFile() { Close(); }
  JetFile(const JetFile&) = delete;
  JetFile& operator=(const JetFile&) = delete;

  bool is_open() const { return pages_ != nullptr; }
  void Close();

  const JetFormat& format() const { return format_; }
  // The tables in catalog order, system tables among them.
  const std::vector<JetCatalogEntry>& tables() const { return catalog_; }

  // nullptr when the file holds no table of that name (ignoring case).
  JetTable* FindTable(std::string_view name);
  JetTable& Table(size_t catalog_index);

 private:
  JetFile(std::string path, std::unique_ptr<JetPages> pages, const JetFormat& format)
      : path_(std::move(path)), pages_(std::move(pages)), format_(format) {}

  [[noreturn]] void Unrecognized() const;
  bool CatalogMapLooksSane();
  void ReadCatalog();

  const std::string path_;
  std::unique_ptr<JetPages> pages_;
  const JetFormat format_;  // with the file's code page
  std::vector<JetCatalogEntry> catalog_;
  std::vector<std::pair<size_t, std::unique_ptr<JetTable>>> tables_;
};

}  // namespace launcher
