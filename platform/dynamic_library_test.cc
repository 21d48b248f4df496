/*
 * Checks loading, symbol lookup and closing against a library the system already has in memory,
 * and the error text for a name that does not exist.
 */
#include "platform/dynamic_library.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// A library every process of the system has loaded, and one of its functions.
#ifdef _WIN32
constexpr char kSystemLibrary[] = "kernel32.dll";
constexpr char kFunction[] = "GetCurrentProcessId";
#else
constexpr char kSystemLibrary[] = "libc.so.6";
constexpr char kFunction[] = "getpid";
#endif

TEST(DynamicLibrary, FindsFunctionsOfALoadedLibrary) {
  std::string error;
  std::unique_ptr<DynamicLibrary> library = DynamicLibrary::Open(kSystemLibrary, &error);
  ASSERT_TRUE(library) << error;
  EXPECT_NE(library->Symbol(kFunction), nullptr);
  EXPECT_EQ(library->Symbol("no_such_function_anywhere"), nullptr);
  library->Close();
  // Close has cleared the handle, so the answer is null even though the process still has the
  // system library loaded.
  EXPECT_EQ(library->Symbol(kFunction), nullptr);
}

TEST(DynamicLibrary, AMissingLibraryGivesItsReason) {
  std::string error;
  EXPECT_EQ(DynamicLibrary::Open("no-such-library-anywhere.so.1", &error), nullptr);
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace platform
