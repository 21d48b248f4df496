/*
 * Lets tests write at real drive roots, limited to the letters an environment variable names.
 * Construction takes a named mutex that keeps other processes out; without owned letters it takes
 * nothing, and the null lock then marks the object as unused. Write and MakeFolder first claim the
 * root entry they will create, and the last live object removes the claimed entries before it
 * gives up the mutex.
 */
#include "platform/test_drives.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <stdexcept>

#include "platform/windows_api.h"

namespace platform {
namespace {

constexpr char kVariable[] = "QUORVEL_TEST_DRIVES";

std::string OwnedLetters() {
  const char* value = std::getenv(kVariable);
  std::string letters;
  // Anything but letters is skipped, so "c:, E" gives "CE".
  for (const char* c = value ? value : ""; *c; ++c) {
    if (std::isalpha(static_cast<unsigned char>(*c))) letters += static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
  }
  return letters;
}

// Expects an upper-case letter, as OwnedLetters returns only those.
void RequireOwned(char letter) {
  if (OwnedLetters().find(letter) == std::string::npos) {
    throw std::runtime_error(std::string(kVariable) + " does not name " + letter + ":");
  }
}

char Letter(const std::string& windows_path) {
  if (windows_path.size() < 3 || windows_path[1] != ':' || windows_path[2] != '\\') {
    throw std::invalid_argument("not a path from a drive's root: " + windows_path);
  }
  return static_cast<char>(std::toupper(static_cast<unsigned char>(windows_path[0])));
}

// Root entries claimed ("C:\\Name") by the drives objects alive in this
// process (a test may hold two); they go with the last of them.
std::set<std::string>& Claimed() {
  static std::set<std::string> claimed;
  return claimed;
}
int live_objects = 0;

}  // namespace

struct TestDrives::State {
  HANDLE lock = nullptr;
};

TestDrives::TestDrives() : state_(std::make_unique<State>()) {
  // With the lock left null, the destructor returns early as well, and live_objects is not
  // counted.
  if (!Unusable().empty()) return;  // the test skips; Use() would throw
  // One process at a time: the roots are shared by every test process.
  state_->lock = CreateMutexW(nullptr, FALSE, L"Local\\QuorvelTestDrives");
  if (state_->lock == nullptr) throw std::runtime_error("cannot make the test drives' lock");
  // A mutex may be taken again by the thread that owns it, so a second object in the same test
  // does not block; each one releases its own hold, on that same thread.
  const DWORD waited = WaitForSingleObject(state_->lock, 300000);
  // WAIT_ABANDONED also grants ownership: the earlier holder ended without releasing.
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
    // The destructor does not run when the constructor throws, so the handle is closed here.
    CloseHandle(state_->lock);
    throw std::runtime_error("the test drives stayed busy for five minutes");
  }
  ++live_objects;
}

TestDrives::~TestDrives() {
  if (state_->lock == nullptr) return;
  if (--live_objects == 0) {
    // Done while the mutex is still held, so the next process does not meet these entries.
    for (const std::string& entry : Claimed()) TestFolder::RemoveTree(entry);
    Claimed().clear();
  }
  ReleaseMutex(state_->lock);
  CloseHandle(state_->lock);
}

std::string TestDrives::Unusable() {
  if (OwnedLetters().empty()) {
    return std::string("the tests may write at drive roots only where ") + kVariable +
           " names the drives they own (scripts/wine-run sets CEF for its Wine prefix)";
  }
  return "";
}

void TestDrives::Use(char letter, int type, bool) {
  if (state_->lock == nullptr) throw std::logic_error("test drives used without SKIP_WITHOUT_TEST_DRIVES()");
  letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  RequireOwned(letter);
  const wchar_t root[] = {static_cast<wchar_t>(letter), L':', L'\\', 0};
  // The drive is only checked, not changed: a test asking for a type the real drive does not have
  // fails here.
  const int actual = static_cast<int>(GetDriveTypeW(root));
  if (actual != type) {
    throw std::runtime_error(std::string(1, letter) + ": is drive type " + std::to_string(actual) + ", not " +
                             std::to_string(type));
  }
}

std::string TestDrives::Host(const std::string& windows_path) const {
  Letter(windows_path);
  return windows_path;
}

void TestDrives::Claim(const std::string& windows_path) {
  const char letter = Letter(windows_path);
  RequireOwned(letter);
  // For "C:\Launcher\Demo" the search starts after the root's backslash and finds index 11, giving
  // "C:\Launcher". With no further backslash, the whole path is the entry.
  const size_t end = windows_path.find('\\', 3);
  const std::string entry = windows_path.substr(0, end);
  // A bare root such as "C:\" is never claimed, so cleanup cannot remove a whole drive.
  if (entry.size() <= 3 || Claimed().count(entry)) return;
  // Never removed unless made here: a killed test's leftover is cleared by
  // the run's start (scripts/wine-prefix), not by a test.
  std::error_code ec;
  // symlink_status does not follow links, so even a link whose target is gone counts as present.
  if (std::filesystem::exists(std::filesystem::symlink_status(FsPath(entry), ec))) {
    throw std::runtime_error(entry + " is there already, made by no test of this run");
  }
  // Recorded before anything is created, so work that fails halfway is still removed.
  Claimed().insert(entry);
}

std::string TestDrives::Write(const std::string& windows_path, const std::string& content) {
  Claim(windows_path);
  std::filesystem::create_directories(FsPath(windows_path).parent_path());
  TestFolder::WriteHost(windows_path, content);
  return windows_path;
}

std::string TestDrives::MakeFolder(const std::string& windows_path) {
  Claim(windows_path);
  std::filesystem::create_directories(FsPath(windows_path));
  return windows_path;
}

}  // namespace platform
