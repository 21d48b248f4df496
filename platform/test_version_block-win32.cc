/*
 * Reads and rewrites the major and minor file version in a program file's version resource. Both
 * public functions load the whole block into a string and find the fixed part inside it. Rewriting
 * changes that copy in memory, then stores it back as a resource update under the language it
 * already had.
 */
#include "platform/test_version_block.h"

#include <cstring>

#include "platform/wide_text.h"
#include "platform/windows_api.h"

#include <winver.h>

namespace platform {

namespace {

std::optional<std::string> VersionBlock(const std::wstring& program) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(program.c_str(), &ignored);
  if (size == 0) return std::nullopt;
  std::string block(size, '\0');
  if (!GetFileVersionInfoW(program.c_str(), 0, size, block.data())) return std::nullopt;
  return block;
}

// The result points into `block`, so it is good only while that string lives unchanged, and
// writing through it edits the block itself.
VS_FIXEDFILEINFO* FixedPart(std::string& block) {
  void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block.data(), L"\\", &value, &length) || length < sizeof(VS_FIXEDFILEINFO)) return nullptr;
  return static_cast<VS_FIXEDFILEINFO*>(value);
}

BOOL CALLBACK KeepLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR found) {
  *reinterpret_cast<WORD*>(found) = language;
  // FALSE stops the enumeration, so the first language found is the one kept.
  return FALSE;
}

// The language the block is stored under, which a rewrite must reuse to
// replace it rather than add a second one.
WORD BlockLanguage(const std::wstring& program) {
  // Stays the answer when the file cannot be loaded or no language is found.
  WORD language = MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL);
  HMODULE file = LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (file == nullptr) return language;
  EnumResourceLanguagesW(file, MAKEINTRESOURCEW(16) /* RT_VERSION */, MAKEINTRESOURCEW(VS_VERSION_INFO),
                         KeepLanguage, reinterpret_cast<LONG_PTR>(&language));
  // Released before returning, so this mapping is gone when RewriteFileVersion begins its update.
  FreeLibrary(file);
  return language;
}

}  // namespace

std::optional<FileVersion> ReadFileVersion(const std::string& program) {
  std::optional<std::string> block = VersionBlock(Wide(program));
  const VS_FIXEDFILEINFO* fixed = block ? FixedPart(*block) : nullptr;
  if (fixed == nullptr) return std::nullopt;
  // Major sits in the high 16 bits and minor in the low: 0x00020005 is version 2.5.
  return FileVersion{HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS)};
}

bool RewriteFileVersion(const std::string& program, FileVersion version) {
  const std::wstring path = Wide(program);
  std::optional<std::string> block = VersionBlock(path);
  VS_FIXEDFILEINFO* fixed = block ? FixedPart(*block) : nullptr;
  if (fixed == nullptr) return false;
  fixed->dwFileVersionMS = MAKELONG(version.minor, version.major);
  // The system's copy may be longer than the block it holds.
  WORD length = 0;
  // A version block begins with its own length as a 16-bit number.
  std::memcpy(&length, block->data(), sizeof length);
  const WORD language = BlockLanguage(path);
  HANDLE update = BeginUpdateResourceW(path.c_str(), FALSE);
  if (update == nullptr) return false;
  const bool updated = UpdateResourceW(update, MAKEINTRESOURCEW(16) /* RT_VERSION */,
                                       MAKEINTRESOURCEW(VS_VERSION_INFO), language, block->data(), length) != 0;
  // The second argument discards the changes, so a failed update leaves the file as it was.
  return EndUpdateResourceW(update, !updated) != 0 && updated;
}

}  // namespace platform
