// Our own zip writer. Entries written anew are deflated, with their sizes and
// checksum put into the local header afterwards (no data descriptor) and
// zip64 fields only where sizes, offsets or the entry count need them; names
// are the bytes given. An entry of the archive being rewritten that did not
// change is copied as it is stored (local header, data, descriptor) after
// its headers were checked against its directory record and against what
// was unpacked of it, so nothing is compressed again.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "launcher/components/archives/archive_sink.h"
#include "launcher/components/archives/zip_directory.h"
#include "platform/file_stream.h"

namespace launcher {

// One entry as written, to check the new archive against.
struct ZipWritten {
  std::string name;  // as stored
  ZipRecord record;  // its directory record; offset in the new file
  bool copied = false;
  uint64_t data_at = 0;  // where its data starts
  uint64_t end = 0;      // where its bytes (descriptor included) end
  // Copied: the CRC-32s of its local header, its data and its descriptor.
  std::array<uint32_t, 3> crcs{};
};

// Called as a copy goes on with the bytes done since the last call; false
// (with *error) stops it.
using CopyStep = std::function<bool(uint64_t bytes, std::string* error)>;

class ZipWriter : public ArchiveSink {
 public:
  // The legacy form: version 2.0 made by MS-DOS, no extra fields, and
  // refusal where zip64 would be needed; nothing is copied in it.
  ZipWriter(platform::OutputFile* out, bool legacy);
  ~ZipWriter() override;

  bool Begin(const SinkEntry& entry, std::string* error) override;
  bool Write(const char* data, size_t size, std::string* error) override;
  bool End(std::string* error) override;
  bool Finish(const std::string& comment, std::string* error) override;

  // The unchanged entry `name` of the archive `old`, whose directory record is
  // `record` and which unpacked to `size` bytes of CRC-32 `crc`, as stored.
  // Refused (false, *error) when its local header, descriptor or record do
  // not agree, or a stored entry's data does not match its CRC.
  bool Copy(platform::InputFile& old, const std::string& name, const ZipRecord& record, uint64_t size, uint32_t crc,
            const CopyStep& step, std::string* error);

  const std::vector<ZipWritten>& written() const { return written_; }

 private:
  bool Fail(const std::string& why, std::string* error);
  bool Deflate(int flush, std::string* error);

  platform::OutputFile* out_;
  const bool legacy_;
  std::vector<ZipWritten> written_;
  // The entry being written anew.
  struct Deflating;
  std::unique_ptr<Deflating> current_;
};

// The writer in its legacy form as a sink: a zip archive the oldest unzip
// tools read (deflate only, sizes and checksums in the local headers, no
// zip64, no extra fields, DOS attributes); entries or archives beyond 4 GB,
// or more than 65535 entries, are refused rather than written in another
// form. `out` is empty and outlives the sink.
std::unique_ptr<ArchiveSink> OpenLegacyZipSink(platform::OutputFile* out);

// Reads the zip archive at `path` back and checks it against what `writer`
// wrote and `comment`: its directory and end records, every local header,
// the bytes of every copied entry by their checksum, and every entry written
// anew inflated whole against its CRC and size. `step` is told the bytes
// read.
bool VerifyZip(const std::string& path, const ZipWriter& writer, const std::string& comment, const CopyStep& step,
               std::string* error);

}  // namespace launcher
