/*
 * Writes a zip archive without zip64 to an output file, one entry after another. Each entry goes
 * through Begin, any number of Write calls and End; Finish comes last and adds the central
 * directory. Begin writes a local header with zeros for the checksum and sizes, which End
 * overwrites once they are known. The list of entries carries these values from call to call and
 * on to Finish. Sizes, offsets and counts too large for the format's fields end in an error.
 */
#include "launcher/components/archives/legacy_zip_sink.h"

#include <zlib.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "launcher/components/archives/archive_name_storage.h"
#include "platform/little_endian.h"
#include "platform/local_time.h"

namespace launcher {

namespace {

constexpr uint64_t kZipMax = 0xFFFFFFFFu;
constexpr size_t kMaxEntries = 0xFFFF;
constexpr uint16_t kVersion = 20;  // 2.0: deflate and folders; also "made by MS-DOS"
constexpr uint16_t kUtf8Names = 1 << 11;
constexpr uint32_t kDosFolder = 0x10;

using platform::AppendLe16;
using platform::AppendLe32;

std::string Quoted(const std::string& name) { return QuotedName(name); }

// DOS date and time in local time; DOS has no dates before 1980.
std::pair<uint16_t, uint16_t> DosDateTime(int64_t seconds) {
  std::optional<std::tm> local = seconds > 0 ? platform::LocalTime(seconds) : std::nullopt;
  // tm_year counts from 1900, so 80 is 1980; the fallback is midnight on 1 January 1980.
  if (!local || local->tm_year < 80) return {(0 << 9) | (1 << 5) | 1, 0};
  std::tm& tm = *local;
  // The year has seven bits: 80 + 127 = 207, the year 2107, is the last that fits.
  if (tm.tm_year > 207) tm.tm_year = 207;
  // 15 March 2024 gives (44 << 9) | (3 << 5) | 15 = 22639.
  uint16_t date = static_cast<uint16_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
  // Five bits hold the seconds, so they are stored halved and an odd second is lost: 59 becomes 29
  // and reads back as 58.
  uint16_t time = static_cast<uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
  return {date, time};
}

// What the central directory repeats about an entry. The sizes and the offset have 64 bits here so
// that they can pass the 32-bit limit and be caught.
struct Written {
  std::string name;
  bool folder = false;
  uint16_t flags = 0;
  uint16_t method = 0;
  uint16_t date = 0, time = 0;
  uint32_t crc = 0;
  uint64_t compressed = 0, size = 0;
  uint64_t offset = 0;
};

class LegacyZipSink : public ArchiveSink {
 public:
  // The file is borrowed: it must outlive the sink, which does not close it.
  explicit LegacyZipSink(platform::OutputFile* out) : out_(out) {}
  ~LegacyZipSink() override {
    // An entry begun but not ended still holds zlib's memory.
    if (deflating_) deflateEnd(&stream_);
  }

  bool Begin(const SinkEntry& entry, std::string* error) override {
    if (entries_.size() >= kMaxEntries) return Fail("more than 65535 entries need zip64", error);
    Written w;
    w.name = entry.name;
    // Only a name from elsewhere gets zip's separator; a zip's own stays as stored.
    if (!entry.zip_utf8) std::replace(w.name.begin(), w.name.end(), '\\', '/');
    w.folder = entry.folder;
    // In zip a closing "/" marks a folder. It is added before the length check, so it counts
    // towards the limit.
    if (w.folder && (w.name.empty() || w.name.back() != '/')) w.name += '/';
    if (w.name.size() > 0xFFFF) return Fail("the name " + Quoted(w.name) + " is too long for zip", error);
    // A name that came from a zip keeps that zip's flag; for others the name itself decides.
    if (entry.zip_utf8.value_or(ZipNameIsUtf8(w.name))) w.flags |= kUtf8Names;
    w.method = w.folder ? 0 : 8;
    std::tie(w.date, w.time) = DosDateTime(entry.modified);
    w.crc = static_cast<uint32_t>(crc32(0, nullptr, 0));
    // Taken before the header is written, so it is the header's own position, which End and Finish
    // both need.
    w.offset = out_->size();
    if (w.offset > kZipMax) return Fail("the archive would exceed 4 GB, which needs zip64", error);
    // From here on the last element is the current entry; Write, End and Deflate all rely on that.
    entries_.push_back(w);

    std::string header;
    AppendLe32(&header, 0x04034b50);
    AppendLe16(&header, kVersion);
    AppendLe16(&header, w.flags);
    AppendLe16(&header, w.method);
    AppendLe16(&header, w.time);
    AppendLe16(&header, w.date);
    AppendLe32(&header, 0);  // crc and sizes: filled in by End
    AppendLe32(&header, 0);
    AppendLe32(&header, 0);
    AppendLe16(&header, static_cast<uint32_t>(w.name.size()));
    AppendLe16(&header, 0);  // no extra fields
    header += w.name;
    if (!out_->Write(header.data(), header.size(), error)) return false;

    if (!w.folder) {
      stream_ = z_stream{};
      // Raw deflate: zip keeps its own header and checksum.
      if (deflateInit2(&stream_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        return Fail("the compressor cannot start", error);
      }
      deflating_ = true;
    }
    return true;
  }

  bool Write(const char* data, size_t size, std::string* error) override {
    Written& w = entries_.back();
    if (w.folder) return size == 0 || Fail("a folder holds no data", error);
    w.size += size;
    if (w.size > kZipMax) return Fail(Quoted(w.name) + " is larger than 4 GB, which needs zip64", error);
    while (size > 0) {
      // zlib counts its input in a uInt, which can be narrower than size_t, so 2.5 GiB goes in as
      // 1, 1 and 0.5 GiB.
      const uInt piece = static_cast<uInt>(std::min<size_t>(size, 1u << 30));
      w.crc = static_cast<uint32_t>(crc32(w.crc, reinterpret_cast<const Bytef*>(data), piece));
      stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
      stream_.avail_in = piece;
      // Deflate returns true only after taking the whole piece, so the data can move on by its
      // full length.
      if (!Deflate(Z_NO_FLUSH, error)) return false;
      data += piece;
      size -= piece;
    }
    return true;
  }

  bool End(std::string* error) override {
    Written& w = entries_.back();
    if (!w.folder) {
      stream_.next_in = nullptr;
      stream_.avail_in = 0;
      // Needed for an empty file as well: method 8 expects a finished deflate stream even when
      // there is no data.
      if (!Deflate(Z_FINISH, error)) return false;
      deflateEnd(&stream_);
      deflating_ = false;
      if (w.compressed > kZipMax) return Fail(Quoted(w.name) + " compresses to more than 4 GB", error);
    }
    std::string fields;
    AppendLe32(&fields, w.crc);
    AppendLe32(&fields, static_cast<uint32_t>(w.compressed));
    AppendLe32(&fields, static_cast<uint32_t>(w.size));
    // The checksum follows the signature (4 bytes) and five 2-byte fields: 4 + 5 * 2 = 14.
    return out_->WriteAt(w.offset + 14, fields.data(), fields.size(), error);
  }

  bool Finish(const std::string& comment, std::string* error) override {
    // Every entry must have ended by now: the directory starts right after the last one's data and
    // copies its final sizes.
    const uint64_t directory_start = out_->size();
    std::string directory;
    for (const Written& w : entries_) {
      AppendLe32(&directory, 0x02014b50);
      AppendLe16(&directory, kVersion);  // made by MS-DOS, version 2.0
      AppendLe16(&directory, kVersion);
      AppendLe16(&directory, w.flags);
      AppendLe16(&directory, w.method);
      AppendLe16(&directory, w.time);
      AppendLe16(&directory, w.date);
      AppendLe32(&directory, w.crc);
      AppendLe32(&directory, static_cast<uint32_t>(w.compressed));
      AppendLe32(&directory, static_cast<uint32_t>(w.size));
      AppendLe16(&directory, static_cast<uint32_t>(w.name.size()));
      AppendLe16(&directory, 0);  // extra
      AppendLe16(&directory, 0);  // comment
      AppendLe16(&directory, 0);  // disk
      AppendLe16(&directory, 0);  // internal attributes
      // The upper half of these attributes is for Unix modes; "made by MS-DOS" means only the DOS
      // bits count.
      AppendLe32(&directory, w.folder ? kDosFolder : 0);
      AppendLe32(&directory, static_cast<uint32_t>(w.offset));
      directory += w.name;
    }
    const uint64_t directory_size = directory.size();
    if (directory_start + directory_size > kZipMax) {
      return Fail("the archive would exceed 4 GB, which needs zip64", error);
    }
    // The end record. Both disk numbers are 0 and the entry count appears twice, for this disk and
    // in total, as the archive is a single file.
    AppendLe32(&directory, 0x06054b50);
    AppendLe16(&directory, 0);
    AppendLe16(&directory, 0);
    AppendLe16(&directory, static_cast<uint32_t>(entries_.size()));
    AppendLe16(&directory, static_cast<uint32_t>(entries_.size()));
    AppendLe32(&directory, static_cast<uint32_t>(directory_size));
    AppendLe32(&directory, static_cast<uint32_t>(directory_start));
    if (comment.size() > 0xFFFF) return Fail("the archive comment is too long for zip", error);
    AppendLe16(&directory, static_cast<uint32_t>(comment.size()));
    directory += comment;
    return out_->Write(directory.data(), directory.size(), error);
  }

 private:
  static bool Fail(const std::string& why, std::string* error) {
    *error = why;
    return false;
  }

  // Runs zlib until it has no more output for the input set in stream_, adding what comes out to
  // the current entry's compressed size.
  bool Deflate(int flush, std::string* error) {
    char buffer[64 * 1024];
    do {
      stream_.next_out = reinterpret_cast<Bytef*>(buffer);
      stream_.avail_out = sizeof buffer;
      int result = deflate(&stream_, flush);
      // Z_BUF_ERROR is let through: it only means no progress was possible, as when the previous
      // round filled the buffer exactly and nothing was left.
      if (result == Z_STREAM_ERROR) return Fail("the compressor failed", error);
      size_t produced = sizeof buffer - stream_.avail_out;
      entries_.back().compressed += produced;
      if (produced > 0 && !out_->Write(buffer, produced, error)) return false;
      if (flush == Z_FINISH && result == Z_STREAM_END) return true;
    } while (stream_.avail_out == 0 || (flush == Z_FINISH));
    return true;
  }

  platform::OutputFile* out_;
  std::vector<Written> entries_;
  z_stream stream_{};
  // True only between a successful deflateInit2 and its deflateEnd, so the state is released once.
  bool deflating_ = false;
};

}  // namespace

std::unique_ptr<ArchiveSink> OpenLegacyZipSink(platform::OutputFile* out) {
  return std::make_unique<LegacyZipSink>(out);
}

}  // namespace launcher
