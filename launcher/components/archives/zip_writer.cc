/*
 * Writes a zip archive to an output file entry by entry and can read it back to check it. A new
 * entry goes through Begin, Write as often as needed, and End; an entry of an existing archive is
 * taken over still compressed by Copy. Both ways append to written_, in the order of the local
 * headers, and Finish turns that list into the central directory, so it has to come last. Begin
 * writes a local header with gaps for the CRC and sizes, which End fills in once they are known.
 * VerifyZip then compares the file on disk with the same list. The legacy form refuses whatever
 * would need zip64.
 */
#include "launcher/components/archives/zip_writer.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <limits>
#include <optional>
#include <tuple>

#include "launcher/components/archives/archive_name_storage.h"
#include "platform/little_endian.h"
#include "platform/local_time.h"

namespace launcher {

namespace {

// In a 32-bit field this value means that the real one is in the zip64 field. A value equal to it
// must therefore move there too, which is why the comparisons use >= and not >.
constexpr uint64_t kFull32 = 0xFFFFFFFFu;
constexpr uint64_t kFull16 = 0xFFFFu;
constexpr uint16_t kVersion = 20;       // 2.0: deflate and folders
constexpr uint16_t kZip64Version = 45;  // 4.5: zip64
// The high byte of "made by" names the system, the low byte the version: with version 20 the field
// is 0x0314.
constexpr uint16_t kMadeOnUnix = 3 << 8;
constexpr uint16_t kEncrypted = 1 << 0;
constexpr uint16_t kDescriptor = 1 << 3;
constexpr uint16_t kStrongEncryption = 1 << 6;
constexpr uint16_t kUtf8Names = 1 << 11;
constexpr uint32_t kDosFolder = 0x10;
constexpr uint16_t kTimestampField = 0x5455;
constexpr size_t kLocalHeaderSize = 30;
constexpr size_t kChunk = 1 << 20;

using platform::AppendLe16;
using platform::AppendLe32;
using platform::AppendLe64;
using platform::Le16;
using platform::Le32;
using platform::Le64;

// DOS date and time in local time; DOS has no dates before 1980.
std::pair<uint16_t, uint16_t> DosDateTime(int64_t seconds) {
  // Zero and negative times count as unknown and, like dates before 1980, become 1 January 1980,
  // 0:00: year 0, month 1, day 1.
  std::optional<std::tm> local = seconds > 0 ? platform::LocalTime(seconds) : std::nullopt;
  if (!local || local->tm_year < 80) return {(0 << 9) | (1 << 5) | 1, 0};
  std::tm& tm = *local;
  // The year has 7 bits counted from 1980, so 2107 (80 + 127 = 207) is the last that fits; a
  // larger one would run out of its field.
  if (tm.tm_year > 207) tm.tm_year = 207;
  uint16_t date = static_cast<uint16_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
  // Seconds have 5 bits and count in steps of two: 59 is stored as 29.
  uint16_t time = static_cast<uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
  return {date, time};
}

// Carries a running CRC-32 on over `data`. zlib takes a uInt length, so large buffers go in pieces
// of at most 1 GiB. With size 0 the data is not touched, so Crc(0, nullptr, 0) gives the start
// value 0.
uint32_t Crc(uint32_t crc, const char* data, size_t size) {
  while (size > 0) {
    const uInt piece = static_cast<uInt>(std::min<size_t>(size, 1u << 30));
    crc = static_cast<uint32_t>(crc32(crc, reinterpret_cast<const Bytef*>(data), piece));
    data += piece;
    size -= piece;
  }
  return crc;
}

// The central directory record of `w`, with a zip64 field for what does not
// fit 32 bits.
std::string CentralRecord(const ZipWritten& w) {
  const ZipRecord& r = w.record;
  std::string zip64;
  // The order is fixed: a reader such as ParseRecord assigns the values in turn to the fields that
  // hold the marker. With only the offset at 5 GB, the field holds 8 bytes, and just the offset
  // reads 0xFFFFFFFF below.
  for (uint64_t value : {r.size, r.compressed, r.offset}) {
    if (value >= kFull32) AppendLe64(&zip64, value);
  }
  std::string extra;
  if (!zip64.empty()) {
    AppendLe16(&extra, 1);
    AppendLe16(&extra, static_cast<uint32_t>(zip64.size()));
    extra += zip64;
  }
  extra += r.extra;
  std::string record;
  AppendLe32(&record, 0x02014b50);
  AppendLe16(&record, r.made_by);
  // An entry may come to need zip64 only through its offset, after its local header was written or
  // copied. The version is then raised here but not in the stored record.
  AppendLe16(&record, zip64.empty() ? r.needed : std::max(r.needed, kZip64Version));
  AppendLe16(&record, r.flags);
  AppendLe16(&record, r.method);
  AppendLe16(&record, r.time);
  AppendLe16(&record, r.date);
  AppendLe32(&record, r.crc);
  AppendLe32(&record, static_cast<uint32_t>(std::min(r.compressed, kFull32)));
  AppendLe32(&record, static_cast<uint32_t>(std::min(r.size, kFull32)));
  AppendLe16(&record, static_cast<uint32_t>(w.name.size()));
  AppendLe16(&record, static_cast<uint32_t>(extra.size()));
  AppendLe16(&record, static_cast<uint32_t>(r.comment.size()));
  AppendLe16(&record, 0);  // disk
  AppendLe16(&record, r.internal);
  AppendLe32(&record, r.external);
  AppendLe32(&record, static_cast<uint32_t>(std::min(r.offset, kFull32)));
  return record + w.name + extra + r.comment;
}

// A local header's name and extra field, after its fixed part.
struct LocalHeader {
  uint16_t flags = 0;
  uint16_t method = 0;
  uint32_t crc = 0;
  uint64_t compressed = 0;
  uint64_t size = 0;
  bool zip64 = false;  // sizes in a zip64 field
  std::string name;
  uint64_t data_at = 0;
};

std::optional<LocalHeader> ReadLocalHeader(platform::InputFile& in, uint64_t offset) {
  std::string fixed, rest;
  if (!ReadZipBytes(in, offset, kLocalHeaderSize, &fixed) || fixed.compare(0, 4, "PK\x03\x04") != 0) {
    return std::nullopt;
  }
  // Name and extra field lie one behind the other, so one read gets both.
  const size_t name_size = Le16(fixed, 26), extra_size = Le16(fixed, 28);
  if (!ReadZipBytes(in, offset + kLocalHeaderSize, name_size + extra_size, &rest)) return std::nullopt;
  LocalHeader h;
  h.flags = Le16(fixed, 6);
  h.method = Le16(fixed, 8);
  h.crc = Le32(fixed, 14);
  h.compressed = Le32(fixed, 18);
  h.size = Le32(fixed, 22);
  h.name = rest.substr(0, name_size);
  std::vector<uint64_t> zip64;
  // Only the zip64 values are wanted here; the rest of the extra field is dropped.
  WithoutZip64Field(rest.substr(name_size), &zip64);
  h.zip64 = !zip64.empty();
  size_t next = 0;
  // The unpacked size comes first in the zip64 field, though the compressed size comes first in
  // the fixed part. A value takes its turn only if its 32-bit form is full.
  for (uint64_t* value : {&h.size, &h.compressed}) {
    if (*value == kFull32 && next < zip64.size()) *value = zip64[next++];
  }
  h.data_at = offset + kLocalHeaderSize + name_size + extra_size;
  return h;
}

// The length of the data descriptor at `at` that agrees with `r`; 0 when none does.
size_t DescriptorSize(platform::InputFile& in, uint64_t at, const ZipRecord& r, bool zip64_first) {
  std::string d;
  // The longest form is 24 bytes: signature 4, CRC 4 and two sizes of 8. Near the end of the file
  // fewer may be left, so shorter reads are tried down to 12, the shortest form: no signature and
  // sizes of 4.
  for (size_t want = 24; want >= 12; want -= 4) {
    if (ReadZipBytes(in, at, want, &d)) break;
    d.clear();
  }
  // The signature is optional, so the CRC starts at byte 4 or at byte 0.
  const size_t skip = d.compare(0, 4, "PK\x07\x08") == 0 ? 4 : 0;
  auto agrees = [&](bool wide) {
    const size_t size = wide ? 20 : 12;
    // The length check must come first, as the reads below would otherwise go past the bytes that
    // were read.
    if (d.size() < skip + size || Le32(d, skip) != r.crc) return false;
    return wide ? Le64(d, skip + 4) == r.compressed && Le64(d, skip + 12) == r.size
                : Le32(d, skip + 4) == r.compressed && Le32(d, skip + 8) == r.size;
  };
  // The order matters when both forms agree. For an entry with both sizes 0, a wide descriptor
  // also passes as a narrow one, because its first 8 size bytes are all zero; taking 12 for 20
  // would cut it short.
  for (bool wide : {zip64_first, !zip64_first}) {
    if (agrees(wide)) return skip + (wide ? 20 : 12);
  }
  return 0;
}

// Tells `step` of bytes of a range as their share of the entry's unpacked
// size, which is what the progress counts.
class ScaledStep {
 public:
  // Keeps a reference to `step`, which must outlive this object.
  ScaledStep(const CopyStep& step, uint64_t range, uint64_t size) : step_(step), range_(range), size_(size) {}
  bool operator()(uint64_t bytes, std::string* error) {
    if (!step_) return true;
    done_ += bytes;
    // Computed from the running total and not per piece, so that rounding does not add up. With a
    // size of 1000 and a range of 300 read in pieces of 100, the steps told are 333, 333 and 334.
    const uint64_t now = range_ == 0 ? size_ : static_cast<uint64_t>(static_cast<double>(size_) * done_ / range_);
    const uint64_t delta = now - told_;
    told_ = now;
    return step_(delta, error);
  }

 private:
  const CopyStep& step_;
  const uint64_t range_, size_;
  uint64_t done_ = 0, told_ = 0;
};

// Reads [parts[0], parts[3]) of `in` in pieces, handing each to `each`, with
// the CRC-32 of each of the three parts between into *crcs. False with
// *error empty when it cannot be read.
bool ReadParts(platform::InputFile& in, const std::array<uint64_t, 4>& parts, std::array<uint32_t, 3>* crcs,
               ScaledStep& step, const std::function<bool(const std::string&)>& each, std::string* error) {
  // Cleared first so that the caller can tell a failed read, which sets no message, from a failure
  // of `each` or `step` that does.
  error->clear();
  crcs->fill(Crc(0, nullptr, 0));
  std::string buffer;
  for (uint64_t at = parts[0]; at < parts[3];) {
    const size_t piece = static_cast<size_t>(std::min<uint64_t>(parts[3] - at, kChunk));
    if (!ReadZipBytes(in, at, piece, &buffer)) return false;
    for (size_t i = 0; i < 3; ++i) {
      // The overlap of this piece with part i. With parts {0, 40, 1000, 1016} a single piece
      // covers all three; a large part spans several pieces and its CRC is carried on. An empty
      // part, such as a descriptor that is not there, keeps CRC 0.
      const uint64_t from = std::max(at, parts[i]), to = std::min(at + piece, parts[i + 1]);
      if (from < to) (*crcs)[i] = Crc((*crcs)[i], buffer.data() + (from - at), static_cast<size_t>(to - from));
    }
    if (each && !each(buffer)) return false;
    at += piece;
    if (!step(piece, error)) return false;
  }
  return true;
}

// Compares every field but `needed`, which CentralRecord may have raised for zip64.
bool RecordsAgree(const ZipRecord& a, const ZipRecord& b) {
  return std::tie(a.made_by, a.flags, a.method, a.time, a.date, a.crc, a.compressed, a.size, a.offset, a.internal,
                  a.external, a.extra, a.comment) ==
         std::tie(b.made_by, b.flags, b.method, b.time, b.date, b.crc, b.compressed, b.size, b.offset, b.internal,
                  b.external, b.extra, b.comment);
}

}  // namespace

// The compressor of the entry being written, from Begin to End. `started` stays false for folders,
// so deflateEnd runs only on a stream that was set up.
struct ZipWriter::Deflating {
  z_stream stream{};
  bool started = false;
  uint64_t crc_at = 0;  // where the local header's CRC goes
  // 0 can stand for none because a local header always precedes the field.
  uint64_t zip64_at = 0;  // where its zip64 sizes go; 0 for none
  ~Deflating() {
    if (started) deflateEnd(&stream);
  }
};

ZipWriter::ZipWriter(platform::OutputFile* out, bool legacy) : out_(out), legacy_(legacy) {}

// Defined here, where Deflating is complete, as destroying current_ needs the full type.
ZipWriter::~ZipWriter() = default;

// Returns false in every case, so callers can set the message and leave in one statement.
bool ZipWriter::Fail(const std::string& why, std::string* error) {
  *error = why;
  return false;
}

bool ZipWriter::Begin(const SinkEntry& entry, std::string* error) {
  if (legacy_ && written_.size() >= kFull16) return Fail("more than 65535 entries need zip64", error);
  ZipWritten w;
  w.name = entry.name;
  // Only a name from elsewhere gets zip's separator; a zip's own stays as stored.
  if (legacy_ && !entry.zip_utf8) std::replace(w.name.begin(), w.name.end(), '\\', '/');
  // The slash is what marks a folder in zip. It is added before the length check because it counts
  // towards the 65535 bytes a name can have.
  if (entry.folder && (w.name.empty() || w.name.back() != '/')) w.name += '/';
  if (w.name.size() > kFull16) return Fail("the name " + QuotedName(w.name) + " is too long for zip", error);
  ZipRecord& r = w.record;
  // A flag known from a zip is kept; otherwise the name itself decides.
  if (entry.zip_utf8.value_or(ZipNameIsUtf8(w.name))) r.flags |= kUtf8Names;
  r.method = entry.folder ? 0 : 8;
  std::tie(r.date, r.time) = DosDateTime(entry.modified);
  // The header has to be the next thing written to the output, or this offset would not lead to
  // it.
  r.offset = out_->size();
  if (legacy_ && r.offset >= kFull32) return Fail("the archive would exceed 4 GB, which needs zip64", error);
  // Deflate can make a file a little larger; room for that decides on zip64.
  const bool zip64 = !legacy_ && !entry.folder && entry.size >= kFull32 - (entry.size >> 10) - (1 << 16);
  r.needed = zip64 ? kZip64Version : kVersion;
  if (legacy_) {
    r.made_by = kVersion;
    r.external = entry.folder ? kDosFolder : 0;
  } else {
    r.made_by = kMadeOnUnix | r.needed;
    // The Unix mode goes into the high 16 bits: a file with 0644 gets 0100644, or 0x81A4, and so
    // 0x81A40000.
    const uint32_t mode = (entry.folder ? 0040000 : 0100000) | (entry.permissions & 0777);
    r.external = mode << 16 | (entry.folder ? kDosFolder : 0);
    // The field holds a signed 32-bit time, so a later one is left out and only the DOS time
    // remains.
    if (entry.modified > 0 && entry.modified <= std::numeric_limits<int32_t>::max()) {
      AppendLe16(&r.extra, kTimestampField);
      // Five bytes follow: one of flags and four of time.
      AppendLe16(&r.extra, 5);
      r.extra += '\x01';  // the modification time only
      AppendLe32(&r.extra, static_cast<uint32_t>(entry.modified));
    }
  }
  r.crc = Crc(0, nullptr, 0);
  std::string local_extra;
  // The room must be kept now, since the data follows the header directly and cannot be moved
  // later. By the limit above, a file of 4,291,000,000 bytes gets it (the limit is then
  // 4,290,711,330), and one of 4,290,000,000 does not.
  if (zip64) {
    AppendLe16(&local_extra, 1);
    AppendLe16(&local_extra, 16);
    AppendLe64(&local_extra, 0);  // sizes: filled in by End
    AppendLe64(&local_extra, 0);
  }
  // The zip64 field goes first so that its place depends only on the length of the name.
  local_extra += r.extra;

  std::string header;
  AppendLe32(&header, 0x04034b50);
  AppendLe16(&header, r.needed);
  AppendLe16(&header, r.flags);
  AppendLe16(&header, r.method);
  AppendLe16(&header, r.time);
  AppendLe16(&header, r.date);
  AppendLe32(&header, 0);  // crc and sizes: filled in by End
  // The full values send a reader to the zip64 field. End leaves them as they are and fills in
  // that field instead.
  AppendLe32(&header, zip64 ? kFull32 : 0);
  AppendLe32(&header, zip64 ? kFull32 : 0);
  AppendLe16(&header, static_cast<uint32_t>(w.name.size()));
  AppendLe16(&header, static_cast<uint32_t>(local_extra.size()));
  header += w.name + local_extra;
  current_ = std::make_unique<Deflating>();
  current_->crc_at = r.offset + 14;
  // Past the fixed part, the name and the field's own id and length. With the header at 0 and the
  // name "a.adf" the sizes go to 30 + 5 + 4 = 39.
  current_->zip64_at = zip64 ? r.offset + kLocalHeaderSize + w.name.size() + 4 : 0;
  w.data_at = r.offset + header.size();
  // From here on Write, Deflate and End reach the entry as written_.back(). `r` refers to the
  // moved-from `w` and must not be used any more.
  written_.push_back(std::move(w));
  if (!out_->Write(header.data(), header.size(), error)) return false;
  if (!entry.folder) {
    // Raw deflate: zip keeps its own header and checksum.
    if (deflateInit2(&current_->stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
      return Fail("the compressor cannot start", error);
    }
    current_->started = true;
  }
  return true;
}

bool ZipWriter::Write(const char* data, size_t size, std::string* error) {
  ZipRecord& r = written_.back().record;
  // There is no running compressor for a folder, nor between End and the next Begin. An empty
  // write is accepted then, anything else fails.
  if (!current_ || !current_->started) return size == 0 || Fail("a folder holds no data", error);
  r.size += size;
  if (legacy_ && r.size >= kFull32) {
    return Fail(QuotedName(written_.back().name) + " is larger than 4 GB, which needs zip64", error);
  }
  r.crc = Crc(r.crc, data, size);
  while (size > 0) {
    const uInt piece = static_cast<uInt>(std::min<size_t>(size, 1u << 30));
    // zlib declares its input as not const, but deflate only reads it.
    current_->stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    current_->stream.avail_in = piece;
    if (!Deflate(Z_NO_FLUSH, error)) return false;
    data += piece;
    size -= piece;
  }
  return true;
}

bool ZipWriter::End(std::string* error) {
  ZipWritten& w = written_.back();
  ZipRecord& r = w.record;
  if (current_->started) {
    // No new input: Z_FINISH only brings out what the compressor still holds and closes the
    // stream.
    current_->stream.next_in = nullptr;
    current_->stream.avail_in = 0;
    if (!Deflate(Z_FINISH, error)) return false;
  }
  const bool zip64 = current_->zip64_at != 0;
  // Without the room kept by Begin, sizes this large have no place in the local header. Outside
  // the legacy form this means the entry grew beyond the size that Begin was told.
  if (!zip64 && (r.compressed >= kFull32 || r.size >= kFull32)) {
    return Fail(QuotedName(w.name) + (legacy_ ? " compresses to more than 4 GB, which needs zip64"
                                              : " changed size while it was being written"),
                error);
  }
  w.end = out_->size();
  std::string fields;
  AppendLe32(&fields, r.crc);
  // With zip64 the two 32-bit sizes keep their markers, so only the CRC is written over at byte
  // 14. Otherwise CRC and sizes go there together as 12 bytes. Mind the order: unpacked size first
  // in the zip64 field, compressed size first in the header.
  if (zip64) {
    std::string sizes;
    AppendLe64(&sizes, r.size);
    AppendLe64(&sizes, r.compressed);
    if (!out_->WriteAt(current_->zip64_at, sizes.data(), sizes.size(), error)) return false;
  } else {
    AppendLe32(&fields, static_cast<uint32_t>(r.compressed));
    AppendLe32(&fields, static_cast<uint32_t>(r.size));
  }
  current_.reset();
  return out_->WriteAt(r.offset + 14, fields.data(), fields.size(), error);
}

// Hands the pending input to zlib and writes out whatever it produces, adding it to the compressed
// size. A full buffer means more may be waiting, so the loop goes on until one is left partly
// empty, or with Z_FINISH until the stream ends.
bool ZipWriter::Deflate(int flush, std::string* error) {
  char buffer[64 * 1024];
  z_stream& stream = current_->stream;
  do {
    stream.next_out = reinterpret_cast<Bytef*>(buffer);
    stream.avail_out = sizeof buffer;
    int result = deflate(&stream, flush);
    // Z_BUF_ERROR is no failure here: it comes when the call before filled the buffer exactly and
    // nothing was left to do.
    if (result == Z_STREAM_ERROR) return Fail("the compressor failed", error);
    size_t produced = sizeof buffer - stream.avail_out;
    written_.back().record.compressed += produced;
    if (produced > 0 && !out_->Write(buffer, produced, error)) return false;
    if (flush == Z_FINISH && result == Z_STREAM_END) return true;
  } while (stream.avail_out == 0 || flush == Z_FINISH);
  return true;
}

bool ZipWriter::Copy(platform::InputFile& old, const std::string& name, const ZipRecord& record, uint64_t size,
                     uint32_t crc, const CopyStep& step, std::string* error) {
  auto damaged = [&](const std::string& what) {
    return Fail(QuotedName(name) + " is damaged in the archive: " + what, error);
  };
  if (legacy_) return Fail("the legacy form copies nothing", error);
  // `crc` and `size` come from the caller's own unpacking, so a record that disagrees with them is
  // not carried over.
  if (record.crc != crc || record.size != size) return damaged("its directory record does not match what was unpacked");
  const std::optional<LocalHeader> local = ReadLocalHeader(old, record.offset);
  // These flags decide how the data is laid out and read, so both headers must agree on them.
  // Others may differ.
  constexpr uint16_t kCompared = kEncrypted | kDescriptor | kStrongEncryption;
  if (!local || local->name != name || local->method != record.method ||
      (local->flags & kCompared) != (record.flags & kCompared)) {
    return damaged("its local header does not match its directory record");
  }
  const int64_t old_size = old.Size();
  // Subtracting from the file size, after checking that data_at lies within it, avoids the
  // overflow that data_at + compressed could have with a huge size in the record.
  if (old_size < 0 || local->data_at > static_cast<uint64_t>(old_size) ||
      record.compressed > static_cast<uint64_t>(old_size) - local->data_at) {
    return damaged("its directory record gives a size beyond the archive's end");
  }
  uint64_t end = local->data_at + record.compressed;
  // With a descriptor the header's own CRC and sizes may be left at zero, so the descriptor is
  // checked in their place and copied along.
  if (local->flags & kDescriptor) {
    const size_t descriptor = DescriptorSize(old, end, record, local->zip64);
    if (descriptor == 0) return damaged("its data descriptor does not match its directory record");
    end += descriptor;
  } else if (local->crc != record.crc || local->compressed != record.compressed || local->size != record.size) {
    return damaged("its local header does not match its directory record");
  }
  ZipWritten w{name, record, true, 0, 0, {}};
  w.record.offset = out_->size();
  // The header is copied byte for byte and keeps its length: moved from 1000 to 200, data that
  // began at 1045 begins at 245.
  w.data_at = w.record.offset + (local->data_at - record.offset);
  const std::array<uint64_t, 4> parts = {record.offset, local->data_at, local->data_at + record.compressed, end};
  ScaledStep scaled(step, end - record.offset, size);
  auto write = [&](const std::string& piece) { return out_->Write(piece.data(), piece.size(), error); };
  if (!ReadParts(old, parts, &w.crcs, scaled, write, error)) {
    // A message already there came from the output or from `step` and is passed on as it is.
    return error->empty() ? Fail(QuotedName(name) + " cannot be read", error) : false;
  }
  // Stored data is its own content, so its CRC cost nothing more to check.
  if (record.method == 0 && !(record.flags & (kEncrypted | kStrongEncryption)) && w.crcs[1] != record.crc) {
    return damaged("its data does not match its CRC");
  }
  w.end = out_->size();
  // Added only after all checks. If one fails after the copying, its bytes stay in the output but
  // no directory record will lead to them.
  written_.push_back(std::move(w));
  return true;
}

bool ZipWriter::Finish(const std::string& comment, std::string* error) {
  const uint64_t directory_at = out_->size();
  std::string directory;
  for (const ZipWritten& w : written_) directory += CentralRecord(w);
  const uint64_t directory_size = directory.size();
  const uint64_t count = written_.size();
  // This concerns the end record only; CentralRecord decides for each entry by itself whether it
  // needs a zip64 field.
  const bool zip64 = count >= kFull16 || directory_size >= kFull32 || directory_at >= kFull32;
  if (zip64 && legacy_) return Fail("the archive would exceed 4 GB, which needs zip64", error);
  if (comment.size() > kFull16) return Fail("the archive comment is too long for zip", error);
  if (zip64) {
    const uint64_t record_at = directory_at + directory_size;
    AppendLe32(&directory, 0x06064b50);
    // The record is 56 bytes long; its signature (4) and this field (8) are not counted.
    AppendLe64(&directory, 44);  // the record's size after this field
    AppendLe16(&directory, kMadeOnUnix | kZip64Version);
    AppendLe16(&directory, kZip64Version);
    AppendLe32(&directory, 0);  // disks
    AppendLe32(&directory, 0);
    AppendLe64(&directory, count);
    AppendLe64(&directory, count);
    AppendLe64(&directory, directory_size);
    AppendLe64(&directory, directory_at);
    // The locator gives the position of the zip64 end record. It must stand directly before the
    // end record, as that is where ReadZipDirectory looks for it.
    AppendLe32(&directory, 0x07064b50);
    AppendLe32(&directory, 0);
    AppendLe64(&directory, record_at);
    AppendLe32(&directory, 1);  // disks in all
  }
  AppendLe32(&directory, 0x06054b50);
  AppendLe16(&directory, 0);
  AppendLe16(&directory, 0);
  // Full fields point to the zip64 record: 70000 entries are stored as 65535 here and as 70000
  // there.
  AppendLe16(&directory, static_cast<uint32_t>(std::min(count, kFull16)));
  AppendLe16(&directory, static_cast<uint32_t>(std::min(count, kFull16)));
  AppendLe32(&directory, static_cast<uint32_t>(std::min(directory_size, kFull32)));
  AppendLe32(&directory, static_cast<uint32_t>(std::min(directory_at, kFull32)));
  AppendLe16(&directory, static_cast<uint32_t>(comment.size()));
  directory += comment;
  return out_->Write(directory.data(), directory.size(), error);
}

bool VerifyZip(const std::string& path, const ZipWriter& writer, const std::string& comment, const CopyStep& step,
               std::string* error) {
  auto differs = [&](const std::string& what) {
    *error = "the new archive does not read back as written (" + what + ")";
    return false;
  };
  const std::optional<ZipDirectory> directory = ReadZipDirectory(path);
  std::unique_ptr<platform::InputFile> in = platform::InputFile::Open(path, error);
  if (!directory || !in) return differs("its directory");
  if (directory->comment != comment) return differs("its comment");
  const std::vector<ZipWritten>& written = writer.written();
  // Entry i here matches written[i] because both lists are in the order of the local headers.
  if (directory->entries.size() != written.size()) return differs("its directory");
  std::string buffer;
  for (size_t i = 0; i < written.size(); ++i) {
    const ZipWritten& w = written[i];
    const ZipStoredName& read = directory->entries[i];
    const std::string entry = "entry \"" + PrintableName(w.name) + "\"";
    // An entry may reach at most to the next local header, the last one to the directory; going
    // further would mean that they overlap.
    const uint64_t next = i + 1 < written.size() ? written[i + 1].record.offset : directory->directory_at;
    if (read.name != w.name || read.utf8 != ((w.record.flags & kUtf8Names) != 0) ||
        !RecordsAgree(read.record, w.record) || w.end > next) {
      return differs(entry);
    }
    const std::optional<LocalHeader> local = ReadLocalHeader(*in, w.record.offset);
    // Flags are compared only for entries written here, since Copy accepts a local header whose
    // other flags differ from its record.
    if (!local || local->name != w.name || local->method != w.record.method || local->data_at != w.data_at ||
        (!w.copied && local->flags != w.record.flags)) {
      return differs(entry);
    }
    uint32_t crc = 0;
    if (w.copied) {
      // Its content was checked when it was unpacked; what matters now is
      // that it came across unchanged.
      ScaledStep scaled(step, w.end - w.record.offset, w.record.size);
      std::array<uint32_t, 3> crcs;
      const std::array<uint64_t, 4> parts = {w.record.offset, w.data_at, w.data_at + w.record.compressed, w.end};
      if (!ReadParts(*in, parts, &crcs, scaled, nullptr, error)) return error->empty() ? differs(entry) : false;
      // Header, data and descriptor each have to match the CRC taken while copying.
      if (crcs != w.crcs) return differs(entry);
      continue;
    }
    if (local->crc != w.record.crc || local->compressed != w.record.compressed || local->size != w.record.size ||
        local->data_at + w.record.compressed != w.end) {
      return differs(entry);
    }
    // Begin stores only folders with method 0, and they have no content to unpack.
    if (w.record.method == 0) {
      if (w.record.size != 0) return differs(entry);
      continue;
    }
    z_stream stream{};
    if (inflateInit2(&stream, -15) != Z_OK) return differs(entry);
    uint64_t size = 0;
    int result = Z_OK;
    std::string out(kChunk, '\0');
    crc = Crc(0, nullptr, 0);
    ScaledStep scaled(step, w.end - local->data_at, w.record.size);
    for (uint64_t at = local->data_at; at < w.end && result == Z_OK;) {
      const size_t piece = static_cast<size_t>(std::min<uint64_t>(w.end - at, kChunk));
      // Leaving the loop here keeps the result at Z_OK, so the entry counts as not whole below.
      if (!ReadZipBytes(*in, at, piece, &buffer)) break;
      at += piece;
      stream.next_in = reinterpret_cast<Bytef*>(buffer.data());
      stream.avail_in = static_cast<uInt>(piece);
      // One piece can unpack to far more than the output buffer holds, so it is emptied again and
      // again until a call no longer fills it.
      do {
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = static_cast<uInt>(out.size());
        result = inflate(&stream, Z_NO_FLUSH);
        const size_t produced = out.size() - stream.avail_out;
        crc = Crc(crc, out.data(), produced);
        size += produced;
      } while (result == Z_OK && stream.avail_out == 0);
      // Z_BUF_ERROR: the piece was used up exactly, and more may follow.
      if (result == Z_BUF_ERROR && stream.avail_in == 0) result = Z_OK;
      // Stopped by `step`: the stream must be freed on this way out too, and *error is left to
      // what `step` put there.
      if (!scaled(piece, error)) {
        inflateEnd(&stream);
        return false;
      }
    }
    // The stream has to reach its end, with no input of the last piece left over.
    const bool whole = result == Z_STREAM_END && stream.avail_in == 0;
    inflateEnd(&stream);
    if (!whole || crc != w.record.crc || size != w.record.size) return differs(entry);
  }
  return true;
}

std::unique_ptr<ArchiveSink> OpenLegacyZipSink(platform::OutputFile* out) {
  return std::make_unique<ZipWriter>(out, true);
}

}  // namespace launcher
