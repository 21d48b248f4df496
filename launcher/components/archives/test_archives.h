// For tests: game archives made on the spot and read back. Zip and 7z come
// from libarchive's writer; LHA, which it cannot write, and zips whose names
// must be exact bytes are put together by hand (stored entries only).
#pragma once

#include <archive.h>
#include <archive_entry.h>
#ifdef _WIN32
// archive_entry.h includes windows.h: its macros must not rename our names.
#include "platform/windows_api.h"
#endif
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "launcher/components/archives/unpacked_game.h"
#include "platform/utf8_locale.h"
#ifdef _WIN32
#include "platform/wide_text.h"
#endif

namespace launcher::test {

// `archive` unpacked as a launch unpacks it, shown as C:\Games\Game.zip with
// `temp` as its temporary folder C:\Temp; the error says why not.
inline UnpackOutcome UnpackForTest(const std::string& archive, const std::string& temp) {
  GameRequest request;
  request.file = FindGameFile(archive).value_or("");
  request.display = "C:\\Games\\Game.zip";
  request.temp_folder = temp;
  request.temp_display = "C:\\Temp";
  return UnpackedGame::Unpack(request, {});
}

// libarchive's names and file names as UTF-8: through its wide functions on
// Windows, through the UTF-8 locale (a platform::Utf8LocaleScope) elsewhere.
#ifdef _WIN32
inline void SetName(archive_entry* entry, const std::string& name) {
  archive_entry_copy_pathname_w(entry, platform::Wide(name).c_str());
}
inline std::string NameOf(archive_entry* entry) { return platform::Utf8(archive_entry_pathname_w(entry)); }
inline int OpenToWrite(struct archive* a, const std::string& path) {
  return archive_write_open_filename_w(a, platform::Wide(path).c_str());
}
inline int OpenToRead(struct archive* a, const std::string& path) {
  return archive_read_open_filename_w(a, platform::Wide(path).c_str(), 10240);
}
#else
inline void SetName(archive_entry* entry, const std::string& name) { archive_entry_set_pathname(entry, name.c_str()); }
inline std::string NameOf(archive_entry* entry) { return archive_entry_pathname(entry); }
inline int OpenToWrite(struct archive* a, const std::string& path) {
  return archive_write_open_filename(a, path.c_str());
}
inline int OpenToRead(struct archive* a, const std::string& path) {
  return archive_read_open_filename(a, path.c_str(), 10240);
}
#endif

struct Entry {
  enum Kind { kFile, kFolder, kSymlink, kFifo };
  std::string name;
  std::string data;  // a symlink's target
  Kind kind = kFile;
};

// "zip" or "7zip"; a `passphrase` encrypts a zip's entries. False when
// libarchive refused anything.
inline bool WriteArchive(const std::string& path, const std::string& format, const std::vector<Entry>& entries,
                         const std::string& passphrase = "") {
  platform::Utf8LocaleScope names;
  struct archive* a = archive_write_new();
  bool ok = archive_write_set_format_by_name(a, format.c_str()) == ARCHIVE_OK;
#ifdef _WIN32
  // Names as UTF-8 bytes, as libarchive writes them elsewhere in a UTF-8 locale.
  if (ok && format == "zip") ok = archive_write_set_format_option(a, "zip", "hdrcharset", "UTF-8") == ARCHIVE_OK;
#endif
  if (ok && !passphrase.empty()) {
    ok = archive_write_set_options(a, "zip:encryption=zipcrypt") == ARCHIVE_OK &&
         archive_write_set_passphrase(a, passphrase.c_str()) == ARCHIVE_OK;
  }
  ok = ok && OpenToWrite(a, path) == ARCHIVE_OK;
  for (const Entry& e : entries) {
    if (!ok) break;
    archive_entry* entry = archive_entry_new();
    SetName(entry, e.name);
    archive_entry_set_mtime(entry, 1500000000, 0);
    if (e.kind == Entry::kFolder) {
      archive_entry_set_filetype(entry, AE_IFDIR);
      archive_entry_set_perm(entry, 0755);
    } else if (e.kind == Entry::kFifo) {
      archive_entry_set_filetype(entry, AE_IFIFO);
      archive_entry_set_perm(entry, 0644);
    } else if (e.kind == Entry::kSymlink) {
      archive_entry_set_filetype(entry, AE_IFLNK);
      archive_entry_set_perm(entry, 0777);
      archive_entry_set_symlink(entry, e.data.c_str());
    } else {
      archive_entry_set_filetype(entry, AE_IFREG);
      archive_entry_set_perm(entry, 0644);
      archive_entry_set_size(entry, static_cast<la_int64_t>(e.data.size()));
    }
    ok = archive_write_header(a, entry) == ARCHIVE_OK;
    if (ok && e.kind == Entry::kFile && !e.data.empty()) {
      ok = archive_write_data(a, e.data.data(), e.data.size()) == static_cast<la_ssize_t>(e.data.size());
    }
    archive_entry_free(entry);
  }
  ok = archive_write_close(a) == ARCHIVE_OK && ok;
  archive_write_free(a);
  return ok;
}

// A stored (-lh0-) LHA archive of `files`, names as given ("\" for folders).
inline std::string LhaArchive(const std::vector<std::pair<std::string, std::string>>& files) {
  auto crc16 = [](const std::string& data) {
    uint16_t crc = 0;
    for (unsigned char byte : data) {
      crc ^= byte;
      for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
    }
    return crc;
  };
  auto le = [](std::string* out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out->push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  };
  std::string out;
  for (const auto& [name, data] : files) {
    std::string body = "-lh0-";
    le(&body, static_cast<uint32_t>(data.size()), 4);  // packed size
    le(&body, static_cast<uint32_t>(data.size()), 4);  // original size
    le(&body, 0x58210000, 4);                          // DOS time stamp
    body += '\x20';                                    // attribute
    body += '\x00';                                    // header level 0
    body += static_cast<char>(name.size());
    body += name;
    le(&body, crc16(data), 2);
    unsigned sum = 0;
    for (unsigned char c : body) sum += c;
    out += static_cast<char>(body.size());
    out += static_cast<char>(sum & 0xFF);
    out += body + data;
  }
  out += '\0';
  return out;
}

// The unix mode of the zip entry `name` changed in its central directory, so
// the archive claims a file type libarchive's writer would refuse to store
// (its reader turns a pipe back into a file, but not a device).
inline std::string WithZipMode(std::string zip, const std::string& name, uint32_t mode) {
  for (size_t at = zip.find("PK\x01\x02"); at != std::string::npos; at = zip.find("PK\x01\x02", at + 4)) {
    const size_t name_length = static_cast<unsigned char>(zip[at + 28]) | static_cast<unsigned char>(zip[at + 29]) << 8;
    if (zip.compare(at + 46, name_length, name) != 0) continue;
    zip[at + 5] = 3;  // made on unix
    const uint32_t attributes = mode << 16;
    for (int i = 0; i < 4; ++i) zip[at + 38 + i] = static_cast<char>((attributes >> (8 * i)) & 0xFF);
  }
  return zip;
}

// Name -> content of every entry (folders end in "/" with no content),
// read with libarchive directly; `format` receives its name. A zip name
// without the UTF-8 flag is the file name it gives (OldZipNameOnDisk).
inline std::map<std::string, std::string> ReadArchive(const std::string& path, std::string* format = nullptr) {
  platform::Utf8LocaleScope names;
  std::map<std::string, std::string> out;
  struct archive* a = archive_read_new();
  archive_read_support_format_all(a);
#ifdef _WIN32
  archive_read_set_format_option(a, "zip", "hdrcharset", "CP437");  // see OldZipNameOnDisk
#endif
  if (OpenToRead(a, path) == ARCHIVE_OK) {
    archive_entry* entry;
    while (archive_read_next_header(a, &entry) == ARCHIVE_OK) {
      std::string name = NameOf(entry);
      if (archive_entry_filetype(entry) == AE_IFDIR) {
        if (name.back() != '/') name += '/';
        out[name];
        continue;
      }
      std::string data;
      char buffer[4096];
      for (la_ssize_t n; (n = archive_read_data(a, buffer, sizeof buffer)) > 0;) data.append(buffer, n);
      out[name] = data;
    }
    if (format) *format = archive_format_name(a);
  }
  archive_read_free(a);
  return out;
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The file a zip name stored without the UTF-8 flag names here: its bytes
// on Linux; on Windows `cp437`, the bytes read in the OEM code page (437 in
// the tests' Wine prefix and on US and Western systems).
inline std::string OldZipNameOnDisk([[maybe_unused]] const std::string& bytes,
                                    [[maybe_unused]] const std::string& cp437) {
#ifdef _WIN32
  return cp437;
#else
  return bytes;
#endif
}

// A zip entry exactly as stored: name bytes and the UTF-8 name flag.
struct StoredEntry {
  std::string name;  // a folder's ends in "/"
  std::string data;
  bool utf8 = false;

  bool operator==(const StoredEntry&) const = default;
};

// For failure messages: the name with bytes beyond ASCII in hex.
inline void PrintTo(const StoredEntry& e, std::ostream* os) {
  static const char kHex[] = "0123456789ABCDEF";
  *os << '"';
  for (unsigned char c : e.name) {
    if (c >= 0x20 && c < 0x7F) {
      *os << c;
    } else {
      *os << "\\x" << kHex[c >> 4] << kHex[c & 0xF];
    }
  }
  *os << '"' << (e.utf8 ? " (UTF-8)" : "");
}

inline void PutLe(std::string* out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out->push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

inline uint64_t Le(const std::string& bytes, size_t at, int size) {
  uint64_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

struct StoredZipForm {
  bool reversed = false;  // the directory lists the entries backwards
  bool zip64 = false;     // offsets and counts in zip64 fields
  bool descriptors = false;  // CRC and sizes in a data descriptor after each entry's data
};

// A zip of stored (uncompressed) entries put together byte by byte, as made
// on DOS, so names and flags are exactly as given.
inline std::string StoredZip(const std::vector<StoredEntry>& entries, const std::string& comment = "",
                             StoredZipForm form = {}) {
  std::string zip;
  std::vector<std::string> records;
  for (const StoredEntry& e : entries) {
    const uint32_t crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(e.data.data()),
                                                     static_cast<uInt>(e.data.size())));
    std::string common;
    PutLe(&common, (e.utf8 ? 1 << 11 : 0) | (form.descriptors ? 1 << 3 : 0), 2);  // flags
    PutLe(&common, 0, 2);                     // stored
    PutLe(&common, 0x5821'0000, 4);           // DOS time stamp
    PutLe(&common, crc, 4);
    PutLe(&common, e.data.size(), 4);
    PutLe(&common, e.data.size(), 4);
    PutLe(&common, e.name.size(), 2);
    std::string record = "PK\x01\x02";
    PutLe(&record, form.zip64 ? 45 : 20, 2);  // made by DOS
    PutLe(&record, form.zip64 ? 45 : 20, 2);
    record += common;
    PutLe(&record, form.zip64 ? 12 : 0, 2);  // extra
    PutLe(&record, 0, 2);                    // comment
    PutLe(&record, 0, 2);                    // disk
    PutLe(&record, 0, 2);                    // internal attributes
    PutLe(&record, !e.name.empty() && e.name.back() == '/' ? 0x10 : 0, 4);
    PutLe(&record, form.zip64 ? 0xFFFFFFFF : zip.size(), 4);
    record += e.name;
    if (form.zip64) {
      PutLe(&record, 1, 2);
      PutLe(&record, 8, 2);
      PutLe(&record, zip.size(), 8);
    }
    records.push_back(record);
    zip += "PK\x03\x04";
    PutLe(&zip, 20, 2);
    // With a descriptor the local header leaves CRC and sizes at 0.
    zip += form.descriptors ? common.substr(0, 8) + std::string(12, '\0') + common.substr(20) : common;
    PutLe(&zip, 0, 2);  // extra
    zip += e.name + e.data;
    if (form.descriptors) {
      zip += "PK\x07\x08";
      PutLe(&zip, crc, 4);
      PutLe(&zip, e.data.size(), 4);
      PutLe(&zip, e.data.size(), 4);
    }
  }
  if (form.reversed) std::reverse(records.begin(), records.end());
  const size_t directory_at = zip.size();
  for (const std::string& record : records) zip += record;
  const size_t directory_size = zip.size() - directory_at;
  if (form.zip64) {
    const size_t record_at = zip.size();
    zip += "PK\x06\x06";
    PutLe(&zip, 44, 8);  // the record's size after this field
    PutLe(&zip, 45, 2);
    PutLe(&zip, 45, 2);
    PutLe(&zip, 0, 8);  // disks
    PutLe(&zip, entries.size(), 8);
    PutLe(&zip, entries.size(), 8);
    PutLe(&zip, directory_size, 8);
    PutLe(&zip, directory_at, 8);
    zip += "PK\x06\x07";
    PutLe(&zip, 0, 4);
    PutLe(&zip, record_at, 8);
    PutLe(&zip, 1, 4);  // disks in all
  }
  zip += "PK\x05\x06";
  PutLe(&zip, 0, 4);
  PutLe(&zip, form.zip64 ? 0xFFFF : entries.size(), 2);
  PutLe(&zip, form.zip64 ? 0xFFFF : entries.size(), 2);
  PutLe(&zip, form.zip64 ? 0xFFFFFFFF : directory_size, 4);
  PutLe(&zip, form.zip64 ? 0xFFFFFFFF : directory_at, 4);
  PutLe(&zip, comment.size(), 2);
  return zip + comment;
}

// A zip's entries as its central directory lists them (names and flags,
// without data), and its archive comment. Read without the code under test.
inline std::vector<StoredEntry> ZipDirectoryNames(const std::string& zip, std::string* comment = nullptr) {
  std::vector<StoredEntry> out;
  const size_t end = zip.rfind("PK\x05\x06");
  if (end == std::string::npos || end + 22 > zip.size()) return out;
  if (comment) *comment = zip.substr(end + 22, Le(zip, end + 20, 2));
  for (size_t at = Le(zip, end + 16, 4); zip.compare(at, 4, "PK\x01\x02") == 0;) {
    const size_t name = Le(zip, at + 28, 2), extra = Le(zip, at + 30, 2), note = Le(zip, at + 32, 2);
    out.push_back({zip.substr(at + 46, name), "", (Le(zip, at + 8, 2) & (1 << 11)) != 0});
    at += 46 + name + extra + note;
  }
  return out;
}

// `zip` (whose comment is empty) with `comment` as its archive comment.
inline std::string WithZipComment(std::string zip, const std::string& comment) {
  zip[zip.size() - 2] = static_cast<char>(comment.size() & 0xFF);
  zip[zip.size() - 1] = static_cast<char>(comment.size() >> 8);
  return zip + comment;
}

}  // namespace launcher::test
