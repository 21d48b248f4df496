#include "launcher/components/archives/zip_directory.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>

#include "platform/file_stream.h"
#include "platform/little_endian.h"

namespace launcher {

namespace {

constexpr size_t kEndRecordSize = 22;
constexpr size_t kMaxComment = 0xFFFF;
constexpr size_t kZip64LocatorSize = 20;
constexpr size_t kZip64EndRecordSize = 56;
constexpr size_t kRecordSize = 46;
constexpr size_t kChunk = 64 * 1024;
constexpr uint32_t kUtf8Flag = 1 << 11;
constexpr uint32_t kZip64Marker = 0xFFFFFFFF;

using platform::Le16;
using platform::Le32;
using platform::Le64;

// Reads [at, end) of the file front to back in chunks, so a directory costs
// memory for its names only, whatever size its end record claims.
class Cursor {
 public:
  Cursor(platform::InputFile& in, uint64_t at, uint64_t end) : in_(in), at_(at), end_(end), buffer_at_(at) {}

  // The next `size` bytes; false when they run past the end or cannot be read.
  bool Take(size_t size, std::string* out) {
    if (size > end_ - at_) return false;
    if (at_ + size > buffer_at_ + buffer_.size()) {
      buffer_at_ = at_;
      if (!ReadZipBytes(in_, at_, static_cast<size_t>(std::min<uint64_t>(end_ - at_, std::max(size, kChunk))),
                       &buffer_)) {
        return false;
      }
    }
    out->assign(buffer_, static_cast<size_t>(at_ - buffer_at_), size);
    at_ += size;
    return true;
  }

 private:
  platform::InputFile& in_;
  uint64_t at_;
  const uint64_t end_;
  uint64_t buffer_at_;
  std::string buffer_;
};

// The end record's position in `tail` (the file's last bytes): the one whose
// comment reaches exactly to the end, else the last one, as readers take it.
std::optional<size_t> FindEndRecord(const std::string& tail) {
  std::optional<size_t> last;
  for (size_t i = tail.size() - kEndRecordSize + 1; i-- > 0;) {
    if (tail.compare(i, 4, "PK\x05\x06") != 0) continue;
    if (i + kEndRecordSize + Le16(tail, i + 20) == tail.size()) return i;
    if (!last) last = i;
  }
  return last;
}

// The record's fields, those whose 32-bit form is full taken from its zip64
// extra field, which holds only those, in this order.
ZipRecord ParseRecord(const std::string& record, const std::string& extra, const std::string& comment) {
  ZipRecord r;
  r.made_by = Le16(record, 4);
  r.needed = Le16(record, 6);
  r.flags = Le16(record, 8);
  r.method = Le16(record, 10);
  r.time = Le16(record, 12);
  r.date = Le16(record, 14);
  r.crc = Le32(record, 16);
  r.compressed = Le32(record, 20);
  r.size = Le32(record, 24);
  r.internal = Le16(record, 36);
  r.external = Le32(record, 38);
  r.offset = Le32(record, 42);
  r.comment = comment;
  std::vector<uint64_t> fields;
  r.extra = WithoutZip64Field(extra, &fields);
  size_t next = 0;
  for (uint64_t* value : {&r.size, &r.compressed, &r.offset}) {
    if (*value != kZip64Marker) continue;
    if (next == fields.size()) break;
    *value = fields[next++];
  }
  return r;
}

}  // namespace

bool ReadZipBytes(platform::InputFile& in, uint64_t offset, size_t size, std::string* out) {
  out->resize(size);
  size_t done = 0;
  while (done < size) {
    int64_t n = in.ReadAt(offset + done, out->data() + done, size - done);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

std::string WithoutZip64Field(const std::string& extra, std::vector<uint64_t>* fields) {
  std::string rest;
  size_t at = 0;
  while (at + 4 <= extra.size()) {
    const uint32_t id = Le16(extra, at);
    const size_t size = Le16(extra, at + 2);
    if (at + 4 + size > extra.size()) break;
    if (id == 1) {
      for (size_t field = at + 4; fields && field + 8 <= at + 4 + size; field += 8) {
        fields->push_back(Le64(extra, field));
      }
    } else {
      rest.append(extra, at, 4 + size);
    }
    at += 4 + size;
  }
  // A cut-off last field stays as it was.
  return rest + extra.substr(at);
}

std::optional<ZipDirectory> ReadZipDirectory(const std::string& host_path) {
  std::string error;
  std::unique_ptr<platform::InputFile> in = platform::InputFile::Open(host_path, &error);
  if (!in) return std::nullopt;
  const int64_t file_size = in->Size();
  if (file_size < static_cast<int64_t>(kEndRecordSize)) return std::nullopt;
  const uint64_t size = static_cast<uint64_t>(file_size);
  const uint64_t tail_at = size - std::min<uint64_t>(size, kEndRecordSize + kMaxComment);
  std::string tail;
  if (!ReadZipBytes(*in, tail_at, static_cast<size_t>(size - tail_at), &tail)) return std::nullopt;
  const std::optional<size_t> end = FindEndRecord(tail);
  if (!end) return std::nullopt;

  ZipDirectory directory;
  directory.comment = tail.substr(*end + kEndRecordSize, Le16(tail, *end + 20));
  uint64_t directory_size = Le32(tail, *end + 12);
  uint64_t directory_offset = Le32(tail, *end + 16);
  uint64_t directory_end = tail_at + *end;
  if (*end >= kZip64LocatorSize && tail.compare(*end - kZip64LocatorSize, 4, "PK\x06\x07") == 0) {
    const uint64_t record_at = Le64(tail, *end - kZip64LocatorSize + 8);
    std::string record;
    if (record_at < directory_end && ReadZipBytes(*in, record_at, kZip64EndRecordSize, &record) &&
        record.compare(0, 4, "PK\x06\x06") == 0) {
      directory_size = Le64(record, 40);
      directory_offset = Le64(record, 48);
      directory_end = record_at;
    }
  }
  if (directory_size > directory_end) return std::nullopt;
  // Data put before the archive (a self-extractor) moves every offset: the
  // directory is where it ends, right before the end records.
  uint64_t directory_at = directory_end - directory_size;
  std::string signature;
  if (directory_size > 0 && directory_offset != directory_at &&
      !(ReadZipBytes(*in, directory_at, 4, &signature) && signature == "PK\x01\x02")) {
    directory_at = directory_offset;
  }
  if (directory_at > directory_end) return std::nullopt;

  directory.directory_at = directory_at;
  // Data put before the archive moved the local headers by as much.
  const uint64_t shift = directory_at > directory_offset ? directory_at - directory_offset : 0;
  std::vector<std::pair<uint64_t, ZipStoredName>> found;
  Cursor cursor(*in, directory_at, directory_end);
  std::string record, name, extra, comment;
  while (cursor.Take(kRecordSize, &record) && record.compare(0, 4, "PK\x01\x02") == 0) {
    if (!cursor.Take(Le16(record, 28), &name) || !cursor.Take(Le16(record, 30), &extra) ||
        !cursor.Take(Le16(record, 32), &comment)) {
      return std::nullopt;
    }
    ZipRecord parsed = ParseRecord(record, extra, comment);
    parsed.offset += shift;
    const uint64_t offset = parsed.offset;
    found.push_back({offset, {name, (Le16(record, 8) & kUtf8Flag) != 0, std::move(parsed)}});
  }
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 0; i < found.size(); ++i) {
    if (i > 0 && found[i].first == found[i - 1].first) continue;
    directory.entries.push_back(std::move(found[i].second));
  }
  return directory;
}

}  // namespace launcher
