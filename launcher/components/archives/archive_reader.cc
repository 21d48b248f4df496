#include "launcher/components/archives/archive_reader.h"

#include <algorithm>
#include <cerrno>

#include "launcher/components/archives/archive_entry_name.h"
#include "launcher/components/archives/libarchive_api.h"
#include "platform/file_stream.h"
#include "platform/utf8_locale.h"

namespace launcher {

namespace {

constexpr size_t kBlockSize = 64 * 1024;
// libarchive's errno for "no reader recognised the format" on this system.
constexpr int kUnrecognisedFormat = EILSEQ;
constexpr size_t kLeadingBytes = 8;

ArchiveFormat FormatOf(int code) {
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

// The first bytes of the file, fewer when it is short; false with the reason
// in *error when it cannot be opened.
bool LeadingBytes(const std::string& host_path, std::string* start, std::string* error) {
  std::unique_ptr<platform::InputFile> in = platform::InputFile::Open(host_path, error);
  if (!in) return false;
  char buffer[kLeadingBytes];
  int64_t n = in->Read(buffer, sizeof buffer);
  start->assign(buffer, static_cast<size_t>(n > 0 ? n : 0));
  return true;
}

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool ZipHeader(std::string_view start) {
  return StartsWith(start, "PK\x03\x04") || StartsWith(start, "PK\x05\x06") || StartsWith(start, "PK\x07\x08");
}

// Whether libarchive's name for an entry is what it makes of `stored`: cut
// at a NUL, "\\" made "/" in a name without "/" (as DOS tools wrote them),
// "/" added to a folder's.
bool SameName(std::string_view seen, std::string stored) {
  stored.resize(std::min(stored.find('\0'), stored.size()));
  std::string dos = stored;
  if (dos.find('/') == std::string::npos) std::replace(dos.begin(), dos.end(), '\\', '/');
  for (const std::string& form : {stored, dos}) {
    if (seen == form || seen == form + "/") return true;
  }
  return false;
}

EntryType TypeOf(const LibarchiveApi& la, archive_entry* entry) {
  if (la.archive_entry_hardlink(entry)) return EntryType::kHardlink;
  switch (la.archive_entry_filetype(entry)) {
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

bool MayBeArchive(std::string_view start) {
  if (ZipHeader(start)) return true;
  if (StartsWith(start, "7z\xBC\xAF\x27\x1C")) return true;
  if (StartsWith(start, "Rar!\x1A\x07")) return true;
  // An LHA header: its method ("-lh5-", "-lzs-", ...) at offset 2.
  if (start.size() >= 7 && start[2] == '-' && start[3] == 'l' && start[6] == '-') return true;
  // Self-extracting programs hold their archive further in.
  return StartsWith(start, "MZ") || StartsWith(start, "\x7F" "ELF");
}

bool CanWriteFormat(ArchiveFormat format) {
  return format == ArchiveFormat::kZip || format == ArchiveFormat::kSevenZip;
}

ArchiveReader::ArchiveReader() = default;

ArchiveReader::~ArchiveReader() {
  if (archive_) la_->archive_read_free(archive_);
  if (scratch_) la_->archive_entry_free(scratch_);
}

void ArchiveReader::Fail(const char* what) {
  const char* text = la_->archive_error_string(archive_);
  error_ = std::string(what) + (text ? std::string(": ") + text : std::string());
}

ArchiveReader::OpenResult ArchiveReader::Open(const std::string& host_path) {
  std::string start;
  if (!LeadingBytes(host_path, &start, &error_)) {
    error_ = "cannot be opened: " + error_;
    return OpenResult::kFailed;
  }
  if (!MayBeArchive(start)) return OpenResult::kNotAnArchive;
  la_ = Libarchive(&error_);
  if (!la_) {
    error_ = "cannot be opened: " + error_;
    return OpenResult::kFailed;
  }
  platform::Utf8LocaleScope names;
  archive_ = la_->archive_read_new();
  if (!archive_) {
    error_ = "out of memory";
    return OpenResult::kFailed;
  }
  la_->archive_read_support_format_zip(archive_);
  la_->archive_read_support_format_7zip(archive_);
  la_->archive_read_support_format_lha(archive_);
  la_->archive_read_support_format_rar(archive_);
  la_->archive_read_support_format_rar5(archive_);
  // Refused, it leaves libarchive's own reading of those names.
  ReadOldZipNamesAsFilesAre(*la_, archive_);
  if (OpenArchiveFile(*la_, archive_, host_path, kBlockSize) != ARCHIVE_OK) {
    if (la_->archive_errno(archive_) == kUnrecognisedFormat) return OpenResult::kNotAnArchive;
    Fail("cannot be opened");
    return OpenResult::kFailed;
  }
  // The format is only known once the first header has been read.
  pending_result_ = la_->archive_read_next_header(archive_, &pending_entry_);
  pending_ = true;
  format_ = FormatOf(la_->archive_format(archive_));
  // libarchive also finds a zip by the directory at its end, which a disk
  // image can hold in its last blocks; a game's zip starts with a header.
  if (format_ == ArchiveFormat::kZip && !ZipHeader(start)) return OpenResult::kNotAnArchive;
  if (format_ == ArchiveFormat::kZip) {
    if (std::optional<ZipDirectory> directory = ReadZipDirectory(host_path)) {
      stored_names_ = std::move(directory->entries);
      comment_ = std::move(directory->comment);
    }
  }
  return OpenResult::kOpened;
}

bool ArchiveReader::Next(ArchiveEntryInfo* info) {
  platform::Utf8LocaleScope names;
  if (!archive_ || !error_.empty()) return false;
  archive_entry* entry = pending_entry_;
  int result = pending_result_;
  if (pending_) {
    pending_ = false;
  } else {
    result = la_->archive_read_next_header(archive_, &entry);
  }
  if (result == ARCHIVE_EOF) return false;
  if (result != ARCHIVE_OK || !entry) {
    Fail("cannot be read");
    return false;
  }
  const std::optional<std::string> name = EntryName(*la_, entry);
  if (!name) {
    error_ = "holds an entry whose name cannot be read";
    return false;
  }
  info->name = *name;
  info->file_name = *name;
  info->zip_utf8.reset();
  info->zip_record.reset();
  if (next_stored_ < stored_names_.size()) {
    // libarchive hands the entries out in the directory's order; a name it
    // read otherwise (from a Unicode path field) stays its own.
    ZipStoredName& stored = stored_names_[next_stored_++];
    std::string file_name = ZipFileName(stored.name, stored.utf8);
    if (SameName(*name, file_name) || (stored.utf8 && SameName(*name, Composed(stored.name)))) {
      info->name = std::move(stored.name);
      info->file_name = std::move(file_name);
      info->zip_utf8 = stored.utf8;
      info->zip_record = std::move(stored.record);
    }
  }
  info->type = TypeOf(*la_, entry);
  info->size = la_->archive_entry_size_is_set(entry) ? la_->archive_entry_size(entry) : -1;
  info->modified = la_->archive_entry_mtime_is_set(entry) ? la_->archive_entry_mtime(entry) : 0;
  info->permissions = la_->archive_entry_perm(entry) & 07777;
  info->encrypted = la_->archive_entry_is_encrypted(entry) != 0;
  return true;
}

std::string ArchiveReader::Composed(const std::string& utf8) {
  if (!scratch_) scratch_ = la_->archive_entry_new();
  if (!scratch_) return utf8;
  const std::string cut = utf8.substr(0, utf8.find('\0'));
  return EntryNameFromUtf8(*la_, scratch_, cut).value_or(utf8);
}

int64_t ArchiveReader::Read(char* buffer, size_t size) {
  if (!archive_) return -1;
  la_ssize_t n = la_->archive_read_data(archive_, buffer, size);
  if (n < 0) {
    Fail("cannot be read");
    return -1;
  }
  return n;
}

}  // namespace launcher
