/*
 * Gives a test a throwaway folder, turns names such as "c/Launcher/x" into host paths, runs
 * programs and reads back what they left. UseDrive has to come before paths on its drive: until
 * then "c/x" is a plain subfolder. Write, MakeFolder and CopyProgram claim the drive's root entry,
 * then resolve the path and make its folders. On POSIX the process's drive map is replaced
 * meanwhile and put back by the destructor, so overlapping objects with drives must end in reverse
 * order.
 */
#include "tests/e2e_support.h"

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "platform/drive_map.h"
#include "platform/program.h"
#include "platform/test_folder.h"
#include "platform/test_run_log.h"
#include "platform/utf8_code_points.h"

namespace e2e {

namespace fs = std::filesystem;
using platform::FsPath;

namespace {

// A program's name as the system has it: one without an extension gets kExe.
std::string ProgramName(const std::string& name) {
  // Only a dot after the last separator counts: "a.b/tool" gets kExe, "a.b/tool.so" stays as it
  // is.
  const size_t last = name.find_last_of("/\\");
  const bool extension = name.find('.', last == std::string::npos ? 0 : last + 1) != std::string::npos;
  return extension ? name : name + kExe;
}

}  // namespace

TempFolder::TempFolder() : path_(platform::MakeTestFolder("e2e-")) {}

TempFolder::~TempFolder() {
  if (saved_map_) platform::SetDrives(*saved_map_);
  platform::TestFolder::RemoveTree(path_);
}

void TempFolder::UseDrive(char letter, int type, const std::string& posix_folder) {
  // Letters are kept in lower case: UseDrive('C') serves "c/x", while "C/x" stays a plain
  // subfolder.
  const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
  letters_.push_back(std::string(1, lower));
  types_[lower] = type;
  folders_[lower] = posix_folder.empty() ? letters_.back() : posix_folder;
#ifdef _WIN32
  if (!drives_) drives_ = std::make_unique<platform::TestDrives>();
  drives_->Use(letter, type);
#else
  // operator/ needs the letter in both types_ and folders_, so those are filled first.
  const std::string folder = *this / letters_.back();
  fs::create_directories(FsPath(folder));
  // Saved once: at a second drive the current map is already this object's own, and restoring that
  // would leave it in force.
  if (!saved_map_) saved_map_ = platform::Drives();
  map_.Map(letter, folder, type);
  platform::SetDrives(map_);
#endif
}

std::optional<char> TempFolder::DriveOf(const std::string& relative) const {
  // "c" without a slash is taken whole and so counts as the drive's root; "cd/x" is on no drive.
  const std::string first = relative.substr(0, relative.find('/'));
  if (first.size() == 1 && types_.count(first[0])) return first[0];
  return std::nullopt;
}

std::string TempFolder::operator/(const std::string& relative) const {
#ifdef _WIN32
  std::string rest = relative;
  for (char& c : rest) {
    if (c == '/') c = '\\';
  }
  if (const std::optional<char> letter = DriveOf(relative)) {
    std::string root = {static_cast<char>(std::toupper(static_cast<unsigned char>(*letter))), ':', '\\'};
    // "c" and "c/" both give C:\; the size check keeps substr(2) from throwing on the single
    // letter.
    return root + (rest.size() > 2 ? rest.substr(2) : "");
  }
  return path_ + "\\" + rest;
#else
  if (const std::optional<char> letter = DriveOf(relative)) return path_ + "/" + folders_.at(*letter) + relative.substr(1);
  return path_ + "/" + relative;
#endif
}

void TempFolder::Claim(const std::string& relative) const {
  if (!DriveOf(relative)) return;
  // The search starts past "c/": "c/Launcher/x" has its next slash at 10, which claims
  // "c/Launcher".
  const size_t end = relative.find('/', 2);
  // "c", "c/" and "c//x" name only the root, which cannot be claimed.
  if (end == 2 || relative.size() <= 2) throw std::invalid_argument("not an entry on a drive: " + relative);
  const std::string entry = relative.substr(0, end);
  if (!claimed_.insert(entry).second) return;
#ifdef _WIN32
  drives_->Claim(*this / entry);
#endif
}

std::string TempFolder::Write(const std::string& relative, const std::string& content) const {
  Claim(relative);
  const std::string path = *this / relative;
  fs::create_directories(FsPath(path).parent_path());
  platform::TestFolder::WriteHost(path, content);
  return path;
}

std::string TempFolder::MakeFolder(const std::string& relative) const {
  Claim(relative);
  const std::string path = *this / relative;
  fs::create_directories(FsPath(path));
  return path;
}

std::string TempFolder::CopyProgram(const std::string& from, const std::string& relative) const {
  // Claimed under its final name, since a program directly at the drive's root is itself the
  // entry.
  Claim(ProgramName(relative));
  const std::string path = *this / ProgramName(relative);
  fs::create_directories(FsPath(path).parent_path());
  fs::copy_file(FsPath(from), FsPath(path), fs::copy_options::overwrite_existing);
  // Replaces the copied mode with 0750, whatever the source file had.
  fs::permissions(FsPath(path), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  return path;
}

void TempFolder::WriteDriveMap(const std::string& relative) const {
#ifdef _WIN32
  static_cast<void>(relative);
#else
  std::string text = "[Drives]\r\n";
  // Lists the drives used so far, so UseDrive comes first. A type without a name leaves out its
  // comma too.
  for (const std::string& letter : letters_) {
    text += static_cast<char>(std::toupper(static_cast<unsigned char>(letter[0])));
    text += '=';
    text += *this / letter;
    if (const std::string_view name = platform::DriveTypeName(types_.at(letter[0])); !name.empty()) {
      text += ',';
      text += name;
    }
    text += "\r\n";
  }
  Write(relative, text);
#endif
}

std::string BuiltProgram(const std::string& name) {
#ifdef _WIN32
  // The programs the build made lie beside the test program.
  return platform::ProgramHostFolder() + "\\" + ProgramName(name);
#else
  return std::string(BIN_DIR) + "/" + name;
#endif
}

namespace {

// A Windows program writes its console text in text mode, each line ended by
// CR LF: compared as lines, as on POSIX.
[[maybe_unused]] std::string WithoutCarriageReturns(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // Drops only a CR directly before LF: "a\r\r\n" becomes "a\r\n", and a lone CR stays.
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
  }
  return out;
}

}  // namespace

RunResult Run(const std::string& program, const RunOptions& options) {
  TempFolder io;
  RunResult result = platform::RunForTest(program, options, io.path());
#ifdef _WIN32
  result.out = WithoutCarriageReturns(result.out);
  result.err = WithoutCarriageReturns(result.err);
#endif
  return result;
}

// A closing `end` adds no empty last line, but empty lines between are kept. `end` must not be
// empty, as the position moves on by its length.
std::vector<std::string> Lines(const std::string& text, const std::string& end) {
  std::vector<std::string> out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t stop = text.find(end, pos);
    if (stop == std::string::npos) stop = text.size();
    out.push_back(text.substr(pos, stop - pos));
    pos = stop + end.size();
  }
  return out;
}

std::vector<std::string> RecordedFields(const std::string& path) {
  const std::string record = ReadFile(path);
  std::vector<std::string> fields;
  size_t start = 0;
  // Empty fields count. A file not there yet gives no fields, so this can be polled while the
  // program is still starting.
  for (size_t end; (end = record.find('\0', start)) != std::string::npos; start = end + 1) {
    fields.push_back(record.substr(start, end - start));
  }
  return fields;
}

std::string ReadFile(const std::string& path) { return platform::ReadHostFile(path); }

std::string Utf16WithMark(const std::string& text, bool big_endian) {
  std::string out = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  auto unit = [&](char32_t u) {
    const char high = static_cast<char>(u >> 8), low = static_cast<char>(u & 0xFF);
    out += big_endian ? std::string{high, low} : std::string{low, high};
  };
  for (char32_t c : platform::DecodeUtf8(text)) {
    if (c < 0x10000) {
      unit(c);
    } else {
      // Above 0xFFFF a character takes two units: U+1F600 leaves 0xF600, giving 0xD83D and 0xDE00.
      unit(0xD800 + ((c - 0x10000) >> 10));
      unit(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
  }
  return out;
}

std::string ReadLog(const std::string& path) { return platform::RunLogText(ReadFile(path)); }

bool FileExists(const std::string& path) {
  // With an error code given, a path that cannot be examined is simply no file instead of an
  // exception.
  std::error_code ignored;
  return fs::is_regular_file(FsPath(path), ignored);
}

bool WaitUntil(const std::function<bool()>& condition, int timeout_ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  // Tested before the deadline is looked at, so `condition` runs at least once, even with a
  // timeout of 0.
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace e2e
