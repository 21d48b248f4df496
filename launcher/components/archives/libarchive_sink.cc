/*
 * Turns a sequence of entries into a 7z archive by driving libarchive's writer, whose output comes
 * back through a callback into the caller's file. Open sets up the writer; then each entry takes
 * Begin, Write for its bytes and End, and Finish closes the archive. The results of these steps go
 * through Check, which prefers the file's own write error to libarchive's text.
 */
#include "launcher/components/archives/libarchive_sink.h"

#include "launcher/components/archives/archive_entry_name.h"
#include "launcher/components/archives/archive_name_storage.h"
#include "launcher/components/archives/libarchive_api.h"
#include "platform/utf8_locale.h"

namespace launcher {

namespace {

class LibarchiveSink : public ArchiveSink {
 public:
  explicit LibarchiveSink(platform::OutputFile* out) : out_(out) {}
  ~LibarchiveSink() override {
    // Freeing a writer that was not closed closes it first, which can still call WriteCallback, so
    // the output file must outlive the sink.
    if (archive_) la_->archive_write_free(archive_);
  }

  bool Open(ArchiveFormat format, std::string* error) {
    la_ = Libarchive(error);
    if (!la_) return false;
    platform::Utf8LocaleScope names;
    archive_ = la_->archive_write_new();
    if (!archive_) {
      *error = "out of memory";
      return false;
    }
    // Zips are ZipWriter's, which keeps their names' bytes.
    if (format != ArchiveFormat::kSevenZip || la_->archive_write_set_format_7zip(archive_) != ARCHIVE_OK) {
      *error = std::string(ArchiveFormatName(format)) + " archives cannot be written";
      return false;
    }
    // Whole blocks would pad the end of the file with zeros.
    la_->archive_write_set_bytes_per_block(archive_, 0);
    // libarchive keeps `this` for the callback, so the sink must stay at one address from here on.
    return Check(la_->archive_write_open(archive_, this, nullptr, &LibarchiveSink::WriteCallback, nullptr), error);
  }

  bool Begin(const SinkEntry& entry, std::string* error) override {
    // libarchive takes names as C strings, which would end at the NUL.
    if (entry.name.find('\0') != std::string::npos) {
      *error = "the name \"" + PrintableName(entry.name) + "\" holds a NUL character";
      return false;
    }
    platform::Utf8LocaleScope names;
    archive_entry* e = la_->archive_entry_new();
    SetEntryName(*la_, e, entry.name);
    la_->archive_entry_set_filetype(e, entry.folder ? AE_IFDIR : AE_IFREG);
    la_->archive_entry_set_perm(e, entry.permissions & 0777);
    la_->archive_entry_set_size(e, entry.folder ? 0 : static_cast<la_int64_t>(entry.size));
    if (entry.modified != 0) la_->archive_entry_set_mtime(e, entry.modified, 0);
    int result = la_->archive_write_header(archive_, e);
    la_->archive_entry_free(e);
    return Check(result, error);
  }

  bool Write(const char* data, size_t size, std::string* error) override {
    la_ssize_t n = la_->archive_write_data(archive_, data, size);
    // A short count fails too, because the size was already declared in the header.
    if (n < 0 || static_cast<size_t>(n) != size) return Check(ARCHIVE_FATAL, error);
    return true;
  }

  bool End(std::string* error) override { return Check(la_->archive_write_finish_entry(archive_), error); }

  bool Finish(const std::string&, std::string* error) override {
    platform::Utf8LocaleScope names;
    return Check(la_->archive_write_close(archive_), error);
  }

 private:
  static la_ssize_t WriteCallback(struct archive*, void* self, const void* buffer, size_t size) {
    auto* sink = static_cast<LibarchiveSink*>(self);
    if (!sink->out_->Write(buffer, size, &sink->write_error_)) return -1;
    return static_cast<la_ssize_t>(size);
  }

  // Only ARCHIVE_OK passes: a warning, such as one about a name, fails the step as well.
  bool Check(int result, std::string* error) {
    if (result == ARCHIVE_OK) return true;
    // The reason the file gave, such as a full disk, says more than libarchive's report of a
    // failed callback.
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
};

}  // namespace

std::unique_ptr<ArchiveSink> OpenLibarchiveSink(ArchiveFormat format, platform::OutputFile* out, std::string* error) {
  auto sink = std::make_unique<LibarchiveSink>(out);
  if (!sink->Open(format, error)) return nullptr;
  return sink;
}

}  // namespace launcher
