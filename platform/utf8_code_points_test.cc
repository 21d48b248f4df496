#include "platform/utf8_code_points.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Utf8CodePointsTest, DecodesUtf8AndKeepsStrayBytesApart) {
  EXPECT_EQ(DecodeUtf8("aÜ日😀"), (std::u32string{U'a', U'Ü', U'日', U'😀'}));
  // Truncated, overlong and surrogate forms are bytes of their own.
  EXPECT_EQ(DecodeUtf8("\xC3"), (std::u32string{0xDCC3}));
  EXPECT_EQ(DecodeUtf8("\xC0\xAF"), (std::u32string{0xDCC0, 0xDCAF}));
  EXPECT_EQ(DecodeUtf8("\xED\xA0\x80"), (std::u32string{0xDCED, 0xDCA0, 0xDC80}));
  EXPECT_EQ(DecodeUtf8("\xF4\x90\x80\x80"), (std::u32string{0xDCF4, 0xDC90, 0xDC80, 0xDC80}));
  EXPECT_EQ(DecodeUtf8("\xE6\x97x"), (std::u32string{0xDCE6, 0xDC97, U'x'}));
}

}  // namespace
}  // namespace platform
