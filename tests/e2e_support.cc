#include "tests/e2e_support.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace e2e {

namespace fs = std::filesystem;

TempFolder::TempFolder() : path_(platform::MakeTestFolder("e2e-")) {}

TempFolder::~TempFolder() {
  std::error_code ignored;
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

std::string TempFolder::Write(const std::string& relative, const std::string& content) const {
  fs::path path = *this / relative;
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
  return path.string();
}

std::string TempFolder::CopyProgram(const std::string& from, const std::string& relative) const {
  fs::path path = *this / relative;
  fs::create_directories(path.parent_path());
  fs::copy_file(from, path, fs::copy_options::overwrite_existing);
  fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  return path.string();
}

std::string BuiltProgram(const std::string& name) { return std::string(BIN_DIR) + "/" + name; }

RunResult Run(const std::string& program, const RunOptions& options) {
  TempFolder io;
  return platform::RunForTest(program, options, io.path());
}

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
  for (size_t end; (end = record.find('\0', start)) != std::string::npos; start = end + 1) {
    fields.push_back(record.substr(start, end - start));
  }
  return fields;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool FileExists(const std::string& path) {
  std::error_code ignored;
  return fs::is_regular_file(path, ignored);
}

bool WaitUntil(const std::function<bool()>& condition, int timeout_ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace e2e
