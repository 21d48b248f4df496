/*
 * Reads zip, 7z, LHA and RAR archives through libarchive, one entry after another. Open keeps the
 * first header and its result for the first Next; later calls read further headers, and Read gives
 * the data of the entry Next returned last. Once an error text is set, Next gives false from then
 * on, so a caller tells the end of the archive from a failure by error().
 */
#include "launcher/components/archive_reader.h"

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>

#include "launcher/components/archive_names_locale.h"
#include "platform/file_stream.h"

namespace launcher {

namespace {

constexpr size_t kBlockSize = 64 * 1024;
// libarchive's errno for "no reader recognised the format" on this system.
constexpr int kUnrecognisedFormat = EILSEQ;

ArchiveFormat FormatOf(int code) {
  // The mask drops the variant bits, leaving the format family; RAR 5 is a family of its own.
  switch (code & ARCHIVE_FORMAT_BASE_MASK) {
    case ARCHIVE_FORMAT_ZIP:
      return ArchiveFormat::kZip;
    case ARCHIVE_FORMAT_7ZIP:
      return ArchiveFormat::kSevenZip;
    case ARCHIVE_FORMAT_LHA:
      return ArchiveFormat::kLha;
    case ARCHIVE_FORMAT_RAR:
    case ARCHIVE_FORMAT_RAR_V5:
      return ArchiveFormat::kRar;
    default:
      return ArchiveFormat::kOther;
  }
}

// The first bytes of the file; fewer or none when it is short or unreadable.
std::string LeadingBytes(const std::string& host_path) {
  std::string error;
  std::unique_ptr<platform::InputFile> in = platform::InputFile::Open(host_path, &error);
  char buffer[4];
  // Four bytes are as many as Open compares. A file that does not open and a failed read both give
  // an empty string.
  int64_t n = in ? in->Read(buffer, sizeof buffer) : 0;
  return std::string(buffer, static_cast<size_t>(n > 0 ? n : 0));
}

EntryType TypeOf(archive_entry* entry) {
  // Asked before the file type, as a hard link can carry the type of a plain file and would pass
  // for one.
  if (archive_entry_hardlink(entry)) return EntryType::kHardlink;
  switch (archive_entry_filetype(entry)) {
    case AE_IFREG:
    case 0:  // some writers leave the type out of plain files
      return EntryType::kFile;
    case AE_IFDIR:
      return EntryType::kFolder;
    case AE_IFLNK:
      return EntryType::kSymlink;
    default:
      return EntryType::kSpecial;
  }
}

}  // namespace

const char* ArchiveFormatName(ArchiveFormat format) {
  switch (format) {
    case ArchiveFormat::kZip:
      return "zip";
    case ArchiveFormat::kSevenZip:
      return "7z";
    case ArchiveFormat::kLha:
      return "LHA";
    case ArchiveFormat::kRar:
      return "RAR";
    case ArchiveFormat::kOther:
      break;
  }
  return "unknown";
}

bool CanWriteFormat(ArchiveFormat format) {
  // Narrower than what Open accepts: LHA and RAR can be read but not written.
  return format == ArchiveFormat::kZip || format == ArchiveFormat::kSevenZip;
}

ArchiveReader::ArchiveReader() = default;

ArchiveReader::~ArchiveReader() {
  // The entries libarchive handed out belong to the archive and go with it, so pending_entry_ is
  // not freed separately.
  if (archive_) archive_read_free(archive_);
}

void ArchiveReader::Fail(const char* what) {
  // libarchive may have no text for an error; then `what` stands alone, without the colon.
  const char* text = archive_error_string(archive_);
  error_ = std::string(what) + (text ? std::string(": ") + text : std::string());
}

ArchiveReader::OpenResult ArchiveReader::Open(const std::string& host_path) {
  Utf8NamesScope names;
  const std::string start = LeadingBytes(host_path);
  archive_ = archive_read_new();
  if (!archive_) {
    error_ = "out of memory";
    return OpenResult::kFailed;
  }
  archive_read_support_format_zip(archive_);
  archive_read_support_format_7zip(archive_);
  archive_read_support_format_lha(archive_);
  archive_read_support_format_rar(archive_);
  archive_read_support_format_rar5(archive_);
  if (archive_read_open_filename(archive_, host_path.c_str(), kBlockSize) != ARCHIVE_OK) {
    // Not being an archive is an answer rather than a failure, so error_ stays empty here.
    if (archive_errno(archive_) == kUnrecognisedFormat) return OpenResult::kNotAnArchive;
    Fail("cannot be opened");
    return OpenResult::kFailed;
  }
  // The format is only known once the first header has been read.
  pending_result_ = archive_read_next_header(archive_, &pending_entry_);
  // The header's result is not judged yet: a damaged first header can still give kOpened and then
  // shows as an error in the first Next, and an archive without entries as its end.
  pending_ = true;
  format_ = FormatOf(archive_format(archive_));
  // libarchive also finds a zip by the directory at its end, which a disk
  // image can hold in its last blocks; a game's zip starts with a header.
  if (format_ == ArchiveFormat::kZip && start.compare(0, 4, "PK\x03\x04") != 0 &&
      start.compare(0, 4, "PK\x05\x06") != 0 && start.compare(0, 4, "PK\x07\x08") != 0) {
    return OpenResult::kNotAnArchive;
  }
  return OpenResult::kOpened;
}

bool ArchiveReader::Next(ArchiveEntryInfo* info) {
  Utf8NamesScope names;
  if (!archive_ || !error_.empty()) return false;
  archive_entry* entry = pending_entry_;
  int result = pending_result_;
  if (pending_) {
    pending_ = false;
  } else {
    result = archive_read_next_header(archive_, &entry);
  }
  if (result == ARCHIVE_EOF) return false;
  // Only ARCHIVE_OK passes, so a header read with a mere warning also ends the reading with an
  // error.
  if (result != ARCHIVE_OK || !entry) {
    Fail("cannot be read");
    return false;
  }
  const char* name = archive_entry_pathname(entry);
  if (!name) {
    error_ = "holds an entry whose name cannot be read";
    return false;
  }
  info->name = name;
  info->type = TypeOf(entry);
  // -1 means the archive gives no size, which differs from an empty file's 0; a missing time
  // becomes 0.
  info->size = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : -1;
  info->modified = archive_entry_mtime_is_set(entry) ? archive_entry_mtime(entry) : 0;
  info->permissions = archive_entry_perm(entry) & 07777;
  info->encrypted = archive_entry_is_encrypted(entry) != 0;
  return true;
}

int64_t ArchiveReader::Read(char* buffer, size_t size) {
  // 0 marks the end of the entry's data. A failure sets error_, which stops later calls of Next
  // too.
  la_ssize_t n = archive_read_data(archive_, buffer, size);
  if (n < 0) {
    Fail("cannot be read");
    return -1;
  }
  return n;
}

}  // namespace launcher
