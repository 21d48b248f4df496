#include "platform/utf8_locale.h"

#include <gtest/gtest.h>

#include <cwchar>

#include "platform/test_system.h"

namespace platform {
namespace {

// What the C library makes of "ü" in UTF-8: one wide character, or nothing.
wchar_t WideOfUUmlaut() {
  std::mbstate_t state{};
  wchar_t wide = 0;
  const size_t n = std::mbrtowc(&wide, "\xC3\xBC", 2, &state);
  return n == 2 ? wide : 0;
}

TEST(Utf8LocaleScope, TheThreadConvertsUtf8WhileItLivesOnly) {
  ProcessLocale c("C");
  ASSERT_TRUE(c.set());
  EXPECT_EQ(WideOfUUmlaut(), 0);
  {
    Utf8LocaleScope utf8;
    EXPECT_EQ(WideOfUUmlaut(), L'\u00FC');
  }
  EXPECT_EQ(WideOfUUmlaut(), 0);
}

}  // namespace
}  // namespace platform
