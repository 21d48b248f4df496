// Reading a game's archive entry by entry through libarchive. Only the
// formats game collections use are recognised (zip, 7z, lha/lzh, rar), by
// their content and never by the name; formats that would take a disk image
// for an archive (tar, iso) are left out, and a zip must start with one of
// its headers. A zip's entry names are its stored bytes; those of the other
// formats come as UTF-8, whatever the process locale.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/components/archives/zip_directory.h"

struct archive;
struct archive_entry;

namespace launcher {

struct LibarchiveApi;

enum class ArchiveFormat { kZip, kSevenZip, kLha, kRar, kOther };

// "zip", "7z", "LHA", "RAR": for messages.
const char* ArchiveFormatName(ArchiveFormat format);
// Whether a file starting with these bytes (its first 8 or fewer) can be an
// archive of one of those formats, self-extracting ones included. Anything
// else is not handed to libarchive, which is then not even loaded.
bool MayBeArchive(std::string_view start);
// Whether an archive of this format can be written back in its own format.
bool CanWriteFormat(ArchiveFormat format);

enum class EntryType { kFile, kFolder, kSymlink, kHardlink, kSpecial };

struct ArchiveEntryInfo {
  std::string name;  // as stored
  // A zip's stored UTF-8 flag for `name`, which then holds the stored bytes
  // (a NUL too). Unset for other formats and where libarchive's name does not
  // match the stored one (a Unicode path field): `name` is then libarchive's.
  std::optional<bool> zip_utf8;
  // The zip entry's directory record; set together with zip_utf8.
  std::optional<ZipRecord> zip_record;
  // `name` as a file here is named (ZipFileName): on Windows a zip name
  // without the UTF-8 flag is read in the OEM code page.
  std::string file_name;
  EntryType type = EntryType::kFile;
  int64_t size = -1;     // -1 when the header does not say
  int64_t modified = 0;  // seconds since the epoch; 0 when not stored
  uint32_t permissions = 0644;
  bool encrypted = false;
};

class ArchiveReader {
 public:
  ArchiveReader();
  ~ArchiveReader();
  ArchiveReader(const ArchiveReader&) = delete;
  ArchiveReader& operator=(const ArchiveReader&) = delete;

  enum class OpenResult { kOpened, kNotAnArchive, kFailed };
  OpenResult Open(const std::string& host_path);

  // The next entry; false at the end, or on an error with error() set.
  bool Next(ArchiveEntryInfo* entry);
  // The current entry's data: bytes read, 0 at its end, -1 on an error.
  int64_t Read(char* buffer, size_t size);

  // Known once Open succeeded.
  ArchiveFormat format() const { return format_; }
  // A zip's archive comment, as stored.
  const std::string& comment() const { return comment_; }
  const std::string& error() const { return error_; }

 private:
  void Fail(const char* what);
  // A UTF-8 name as libarchive reads a name flagged UTF-8: composed (NFC)
  // and in the thread's locale.
  std::string Composed(const std::string& utf8);

  const LibarchiveApi* la_ = nullptr;  // set by Open once the file may be an archive
  struct archive* archive_ = nullptr;
  ArchiveFormat format_ = ArchiveFormat::kOther;
  // Open reads the first header to learn the format; Next hands it out.
  bool pending_ = false;
  int pending_result_ = 0;
  struct archive_entry* pending_entry_ = nullptr;
  std::string error_;
  // A zip's names as stored, in the order Next hands the entries out.
  std::vector<ZipStoredName> stored_names_;
  size_t next_stored_ = 0;
  struct archive_entry* scratch_ = nullptr;
  std::string comment_;
};

}  // namespace launcher
