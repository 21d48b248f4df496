/*
 * Turns the record of an unpacked archive into text and back. UnpackRecordText writes a title, the
 * facts about the archive, the number of entries and then five fields for each entry, with a NUL
 * after every field. ParseUnpackRecord goes through the same order with a Fields cursor and gives
 * a record only when no field is missing, the numbers parse and nothing follows. The writer and
 * the parser must therefore change together.
 */
#include "launcher/components/archives/unpack_record.h"

#include <charconv>

namespace launcher {

namespace {

// Compared whole on reading, so a text with another title gives no record. A change to the order
// or number of fields needs a new title, or old texts would be read in the wrong places.
constexpr char kTitle[] = "Quorvel unpack record 1";

// Fields end with NUL: entry names may hold any other byte.
void Add(std::string& text, const std::string& field) {
  text += field;
  text += '\0';
}

class Fields {
 public:
  explicit Fields(const std::string& text) : text_(text) {}
  bool AtEnd() const { return at_ == text_.size(); }

  std::optional<std::string> Text() {
    const size_t end = text_.find('\0', at_);
    // A last field without its NUL counts as missing: 1234 cut to 12 is refused, not read as 12.
    if (end == std::string::npos) return std::nullopt;
    std::string field = text_.substr(at_, end - at_);
    at_ = end + 1;
    return field;
  }

  template <typename Number>
  bool Read(Number* value) {
    std::optional<std::string> field = Text();
    if (!field || field->empty()) return false;
    auto [stop, ec] = std::from_chars(field->data(), field->data() + field->size(), *value);
    // The number must fill the field: "12x" stops at the x and fails, and a value too large for
    // the type sets ec.
    return ec == std::errc() && stop == field->data() + field->size();
  }

 private:
  // Refers to the caller's string, which must outlive the cursor.
  const std::string& text_;
  size_t at_ = 0;
};

}  // namespace

std::string UnpackRecordText(const UnpackRecord& record) {
  std::string text;
  Add(text, kTitle);
  Add(text, record.display);
  Add(text, std::to_string(record.archive.size));
  Add(text, std::to_string(record.archive.modified_ns));
  Add(text, std::to_string(record.archive.device));
  Add(text, std::to_string(record.archive.inode));
  Add(text, std::to_string(static_cast<int>(record.format)));
  Add(text, std::to_string(record.entries.size()));
  for (const UnpackedEntry& entry : record.entries) {
    Add(text, entry.name);
    Add(text, entry.path);
    Add(text, entry.folder ? "1" : "0");
    Add(text, std::to_string(entry.size));
    Add(text, std::to_string(entry.crc));
  }
  return text;
}

std::optional<UnpackRecord> ParseUnpackRecord(const std::string& text) {
  Fields fields(text);
  UnpackRecord record;
  std::optional<std::string> title = fields.Text();
  std::optional<std::string> display = fields.Text();
  int format = 0;
  size_t count = 0;
  if (!title || *title != kTitle || !display || !fields.Read(&record.archive.size) ||
      !fields.Read(&record.archive.modified_ns) || !fields.Read(&record.archive.device) ||
      !fields.Read(&record.archive.inode) || !fields.Read(&format) || !fields.Read(&count) || format < 0 ||
      format > static_cast<int>(ArchiveFormat::kOther)) {
    return std::nullopt;
  }
  record.display = *display;
  record.archive.kind = platform::EntryKind::kFile;
  record.format = static_cast<ArchiveFormat>(format);
  // The count reserves no memory: one that is too large ends at the first missing field.
  for (size_t i = 0; i < count; ++i) {
    UnpackedEntry entry;
    std::optional<std::string> name = fields.Text();
    std::optional<std::string> path = fields.Text();
    int folder = 0;
    if (!name || !path || !fields.Read(&folder) || !fields.Read(&entry.size) || !fields.Read(&entry.crc)) {
      return std::nullopt;
    }
    entry.name = *name;
    entry.path = *path;
    entry.folder = folder != 0;
    record.entries.push_back(std::move(entry));
  }
  if (!fields.AtEnd()) return std::nullopt;
  return record;
}

}  // namespace launcher
