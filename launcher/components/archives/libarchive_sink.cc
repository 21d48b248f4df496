#include "launcher/components/archives/libarchive_sink.h"

#include <algorithm>
#include <vector>

#include "launcher/components/archives/archive_entry_name.h"
#include "launcher/components/archives/archive_name_storage.h"
#include "launcher/components/archives/libarchive_api.h"
#include "platform/little_endian.h"
#include "platform/utf8_locale.h"

namespace launcher {

namespace {

using platform::Le16;
using platform::SetLe16;

constexpr uint32_t kUtf8Flag = 1 << 11;
constexpr size_t kLocalHeaderSize = 30;
constexpr size_t kRecordSize = 46;
constexpr size_t kEndRecordSize = 22;

// The flags field at `at` with the UTF-8 name flag as wanted.
void SetUtf8Flag(std::string* header, size_t at, bool utf8) {
  const uint32_t flags = Le16(*header, at);
  SetLe16(header, at, utf8 ? flags | kUtf8Flag : flags & ~kUtf8Flag);
}

// The name as a zip stores it: a folder's ends in "/".
std::string StoredName(const SinkEntry& entry) {
  std::string name = entry.name;
  if (entry.folder && (name.empty() || name.back() != '/')) name += '/';
  return name;
}

// Puts `name` over the one of `length_at` bytes written at `name_at`; false
// when libarchive wrote a name of another length or the header is cut short.
bool PutName(std::string* header, size_t length_at, size_t name_at, const std::string& name) {
  if (header->size() < name_at || static_cast<size_t>(Le16(*header, length_at)) != name.size() ||
      header->size() - name_at < name.size()) {
    return false;
  }
  header->replace(name_at, name.size(), name);
  return true;
}

class LibarchiveSink : public ArchiveSink {
 public:
  explicit LibarchiveSink(platform::OutputFile* out) : out_(out) {}
  ~LibarchiveSink() override {
    if (archive_) la_->archive_write_free(archive_);
  }

  bool Open(ArchiveFormat format, std::string* error) {
    zip_ = format == ArchiveFormat::kZip;
    la_ = Libarchive(error);
    if (!la_) return false;
    platform::Utf8LocaleScope names;
    archive_ = la_->archive_write_new();
    if (!archive_) {
      *error = "out of memory";
      return false;
    }
    int set = format == ArchiveFormat::kZip        ? la_->archive_write_set_format_zip(archive_)
              : format == ArchiveFormat::kSevenZip ? la_->archive_write_set_format_7zip(archive_)
                                                   : ARCHIVE_FATAL;
    if (set == ARCHIVE_OK && zip_) set = WriteZipNamesAsGiven(*la_, archive_);
    if (set != ARCHIVE_OK) {
      *error = std::string(ArchiveFormatName(format)) + " archives cannot be written";
      return false;
    }
    // Whole blocks would pad the end of the file with zeros.
    la_->archive_write_set_bytes_per_block(archive_, 0);
    return Check(la_->archive_write_open(archive_, this, nullptr, &LibarchiveSink::WriteCallback, nullptr), error);
  }

  // libarchive sets a zip's UTF-8 flag by the locale, turns "\\" into "/" on
  // Windows and can write only Unicode names there, so the name and the flag
  // are put right in the header it wrote.
  bool Begin(const SinkEntry& entry, std::string* error) override {
    if (entry.name.find('\0') != std::string::npos) {
      *error = "the name \"" + PrintableName(entry.name) + "\" holds a NUL character";
      return false;
    }
    platform::Utf8LocaleScope names;
    archive_entry* e = la_->archive_entry_new();
    SetEntryName(*la_, e, zip_ ? ZipNameStandIn(entry.name) : entry.name);
    la_->archive_entry_set_filetype(e, entry.folder ? AE_IFDIR : AE_IFREG);
    la_->archive_entry_set_perm(e, entry.permissions & 0777);
    la_->archive_entry_set_size(e, entry.folder ? 0 : static_cast<la_int64_t>(entry.size));
    if (entry.modified != 0) la_->archive_entry_set_mtime(e, entry.modified, 0);
    held_.clear();
    holding_ = zip_;
    int result = la_->archive_write_header(archive_, e);
    holding_ = false;
    la_->archive_entry_free(e);
    if (!Check(result, error) || !zip_) return result == ARCHIVE_OK;
    if (held_.size() < kLocalHeaderSize || held_.compare(0, 4, "PK\x03\x04") != 0) {
      return Unexpected("local header", error);
    }
    written_.push_back({StoredName(entry), entry.zip_utf8.value_or(ZipNameIsUtf8(entry.name))});
    if (!PutName(&held_, 26, kLocalHeaderSize, written_.back().name)) return Unexpected("local header name", error);
    SetUtf8Flag(&held_, 6, written_.back().utf8);
    return out_->Write(held_.data(), held_.size(), error);
  }

  bool Write(const char* data, size_t size, std::string* error) override {
    la_ssize_t n = la_->archive_write_data(archive_, data, size);
    if (n < 0 || static_cast<size_t>(n) != size) return Check(ARCHIVE_FATAL, error);
    return true;
  }

  bool End(std::string* error) override { return Check(la_->archive_write_finish_entry(archive_), error); }

  // A zip's directory is held back to put the flags right and add the comment.
  bool Finish(const std::string& comment, std::string* error) override {
    platform::Utf8LocaleScope names;
    held_.clear();
    holding_ = zip_;
    int result = la_->archive_write_close(archive_);
    holding_ = false;
    if (!Check(result, error) || !zip_) return result == ARCHIVE_OK;
    size_t at = 0;
    for (const WrittenName& written : written_) {
      if (held_.size() < at + kRecordSize || held_.compare(at, 4, "PK\x01\x02") != 0 ||
          !PutName(&held_, at + 28, at + kRecordSize, written.name)) {
        return Unexpected("directory", error);
      }
      SetUtf8Flag(&held_, at + 8, written.utf8);
      at += kRecordSize + Le16(held_, at + 28) + Le16(held_, at + 30) + Le16(held_, at + 32);
    }
    const size_t end = held_.size() - std::min(held_.size(), kEndRecordSize);
    if (held_.size() < at + kEndRecordSize || held_.compare(end, 4, "PK\x05\x06") != 0 || Le16(held_, end + 20) != 0) {
      return Unexpected("end record", error);
    }
    if (comment.size() > 0xFFFF) {
      *error = "the archive comment is too long for zip";
      return false;
    }
    SetLe16(&held_, end + 20, static_cast<uint32_t>(comment.size()));
    held_ += comment;
    return out_->Write(held_.data(), held_.size(), error);
  }

 private:
  static la_ssize_t WriteCallback(struct archive*, void* self, const void* buffer, size_t size) {
    auto* sink = static_cast<LibarchiveSink*>(self);
    if (sink->holding_) {
      sink->held_.append(static_cast<const char*>(buffer), size);
    } else if (!sink->out_->Write(buffer, size, &sink->write_error_)) {
      return -1;
    }
    return static_cast<la_ssize_t>(size);
  }

  static bool Unexpected(const char* what, std::string* error) {
    *error = std::string("the archive library wrote an unexpected zip ") + what;
    return false;
  }

  bool Check(int result, std::string* error) {
    if (result == ARCHIVE_OK) return true;
    if (!write_error_.empty()) {
      *error = write_error_;
    } else {
      const char* text = la_->archive_error_string(archive_);
      *error = text ? text : "the archive library failed";
    }
    return false;
  }

  platform::OutputFile* out_;
  const LibarchiveApi* la_ = nullptr;
  struct archive* archive_ = nullptr;
  std::string write_error_;
  bool zip_ = false;
  // What libarchive writes while holding_ stays in held_ (unbuffered: it
  // writes each header in one go, as the block size is 0).
  bool holding_ = false;
  std::string held_;
  struct WrittenName {
    std::string name;
    bool utf8 = false;
  };
  std::vector<WrittenName> written_;  // in order
};

}  // namespace

std::unique_ptr<ArchiveSink> OpenLibarchiveSink(ArchiveFormat format, platform::OutputFile* out, std::string* error) {
  auto sink = std::make_unique<LibarchiveSink>(out);
  if (!sink->Open(format, error)) return nullptr;
  return sink;
}

}  // namespace launcher
