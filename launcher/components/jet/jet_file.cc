// Opening a Jet file and reading its catalog; see jet_file.h.
#include "launcher/components/jet/jet_file.h"

#include <cstring>
#include <optional>

#include "launcher/components/jet/jet_table_definition.h"
#include "launcher/components/jet/text_compare.h"
#include "launcher/runtime_error.h"
#include "platform/code_pages.h"
#include "platform/file_ops.h"
#include "platform/file_stream.h"

namespace launcher {

namespace {

// Header, global usage map and the system catalog's definition at least.
constexpr uint64_t kMinimumPages = 3;
constexpr unsigned char kSignature[] = "Standard Jet DB";  // 16 bytes with its NUL
constexpr size_t kSignatureOffset = 4;
constexpr size_t kVersionOffset = 0x14;
constexpr unsigned char kVersionJet3 = 0;
constexpr unsigned char kVersionJet4 = 1;
// The key of files whose pages are enciphered; the header keeps it masked.
constexpr size_t kKeyOffset = 0x3E;
constexpr uint32_t kKeyMask = 0x4EBC8AFB;
// Jet 3 text's code page, masked the same way; 0 names none.
constexpr size_t kCodePageOffset = 0x3C;
constexpr uint16_t kCodePageMask = 0x427B;
constexpr int kDefaultCodePage = 1252;
// The system catalog, MSysObjects, and the kind of object it calls a table.
constexpr uint32_t kCatalogPage = 2;
constexpr int64_t kCatalogTable = 1;
constexpr uint32_t kCatalogPageMask = 0x00FFFFFF;

[[noreturn]] void ThrowCouldNotFind(const std::string& path) {
  throw RuntimeError(kErrCouldNotFindFile, path);
}

[[noreturn]] void ThrowUnrecognized(const std::string& path) {
  throw RuntimeError(kErrUnrecognizedFormat, path);
}

struct FileShape {
  JetFormat format;
  uint32_t page_count;
  int code_page;  // Jet 3's, as the header names it
};

// The pages of a file that looks like a Jet 3 or Jet 4 database, judged by
// its header and size; nullopt for anything else, enciphered files among
// them.
std::optional<FileShape> InspectFile(platform::InputFile& file) {
  const int64_t file_size = file.Size();
  if (file_size < 0) return std::nullopt;
  unsigned char header[kKeyOffset + 4];
  if (file.ReadAt(0, reinterpret_cast<char*>(header), sizeof header) != static_cast<int64_t>(sizeof header)) {
    return std::nullopt;
  }
  if (header[0] != 0 || header[1] != 1 || header[2] != 0 || header[3] != 0) return std::nullopt;
  if (std::memcmp(header + kSignatureOffset, kSignature, sizeof kSignature) != 0) return std::nullopt;
  const JetFormat* format = nullptr;
  if (header[kVersionOffset] == kVersionJet3) {
    format = &JetFormat::Jet3();
  } else if (header[kVersionOffset] == kVersionJet4) {
    format = &JetFormat::Jet4();
  } else {
    return std::nullopt;
  }
  if ((JetU32(header + kKeyOffset) ^ kKeyMask) != 0) return std::nullopt;
  const uint64_t size = static_cast<uint64_t>(file_size);
  const size_t page_size = format->page_size;
  // Page numbers are 24 bits wide in row pointers.
  if (size % page_size != 0 || size / page_size < kMinimumPages || size / page_size > (1u << 24)) return std::nullopt;
  const int code_page = JetU16(header + kCodePageOffset) ^ kCodePageMask;
  return FileShape{*format, static_cast<uint32_t>(size / page_size), code_page == 0 ? kDefaultCodePage : code_page};
}

// The file at `host`, which may be a link to it; a missing file or a folder
// is not found, anything else that cannot be read (a pipe, a device, no
// permission) is not a database.
std::unique_ptr<platform::InputFile> OpenDatabaseFile(const std::string& path, const std::string& host) {
  std::string error;
  std::unique_ptr<platform::InputFile> file = platform::InputFile::Open(host, &error);
  if (file) return file;
  platform::FileStatus status = platform::StatusOf(host);
  if (status.kind == platform::EntryKind::kLink) {
    const std::optional<std::string> target = platform::RealPath(host);
    if (!target) ThrowCouldNotFind(path);
    status = platform::StatusOf(*target);
    if (status.kind == platform::EntryKind::kFile) file = platform::InputFile::Open(*target, &error);
    if (file) return file;
  }
  if (status.kind == platform::EntryKind::kMissing || status.kind == platform::EntryKind::kFolder) {
    ThrowCouldNotFind(path);
  }
  ThrowUnrecognized(path);
}

}  // namespace

std::shared_ptr<JetFile> JetFile::Open(const std::string& path, const std::string& host) {
  std::unique_ptr<platform::InputFile> file = OpenDatabaseFile(path, host);
  std::optional<FileShape> shape = InspectFile(*file);
  if (!shape) ThrowUnrecognized(path);
  if (shape->format.jet3) {
    // The single-byte Windows code pages only: text in any other, a
    // double-byte one say, would read as garbage.
    shape->format.code_page = platform::CodePageHighHalf(shape->code_page);
    if (!shape->format.code_page) {
      throw RuntimeError(kErrUnrecognizedFormat, path,
                         " Its text is in code page " + std::to_string(shape->code_page) + ", which cannot be read.");
    }
  }
  auto pages = std::make_unique<JetPages>(std::move(file), shape->format.page_size, shape->page_count);
  std::shared_ptr<JetFile> jet(new JetFile(path, std::move(pages), shape->format));
  jet->ReadCatalog();
  return jet;
}

void JetFile::Close() {
  tables_.clear();
  pages_.reset();
}

void JetFile::Unrecognized() const { ThrowUnrecognized(path_); }

JetTable* JetFile::FindTable(std::string_view name) {
  for (size_t i = 0; i < catalog_.size(); ++i) {
    if (TextEqualsIgnoringCase(catalog_[i].name, name)) return &Table(i);
  }
  return nullptr;
}

JetTable& JetFile::Table(size_t catalog_index) {
  for (auto& [known, table] : tables_) {
    if (known == catalog_index) return *table;
  }
  std::optional<JetTableDefinition> def = ReadJetTableDefinition(*pages_, format_, catalog_[catalog_index].page);
  if (!def) Unrecognized();
  tables_.emplace_back(catalog_index, std::make_unique<JetTable>(*pages_, format_, std::move(*def), path_));
  return *tables_.back().second;
}

// The catalog's usage map must be one of the known kinds: a damaged one
// would leave every table of the file to a guess.
bool JetFile::CatalogMapLooksSane() {
  const unsigned char* p = pages_->Page(kCatalogPage);
  if (!p) return false;
  const std::optional<std::string> map = ReadJetUsageMap(*pages_, format_, JetU32(p + format_.usage_map));
  if (!map) return false;
  return ((*map)[0] == 0 && map->size() >= 5) || (*map)[0] == 1;
}

void JetFile::ReadCatalog() {
  if (!CatalogMapLooksSane()) Unrecognized();
  std::optional<JetTableDefinition> def = ReadJetTableDefinition(*pages_, format_, kCatalogPage);
  if (!def) Unrecognized();
  JetTable msys(*pages_, format_, std::move(*def), path_);
  const std::optional<size_t> id = msys.FindColumn("Id");
  const std::optional<size_t> name = msys.FindColumn("Name");
  const std::optional<size_t> type = msys.FindColumn("Type");
  if (!id || !name || !type || msys.IsTextColumn(*id) || msys.IsTextColumn(*type) || !msys.IsTextColumn(*name)) {
    Unrecognized();
  }
  for (size_t row = 0; msys.HasRow(row); ++row) {
    const Variant& kind = msys.Value(row, *type);
    if (!kind.IsInteger() || kind.AsInteger() != kCatalogTable) continue;
    const Variant& number = msys.Value(row, *id);
    if (!number.IsInteger()) continue;
    const uint32_t page = static_cast<uint32_t>(number.AsInteger()) & kCatalogPageMask;
    const std::optional<std::string_view> text = msys.Text(row, *name);
    if (!text) continue;
    catalog_.push_back({std::string(*text), page});
  }
  if (catalog_.empty()) Unrecognized();
}

}  // namespace launcher
