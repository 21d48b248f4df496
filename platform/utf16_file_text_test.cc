/*
 * Runs a table of marked and unmarked byte strings through the conversion and compares the
 * resulting bytes, with most weight on surrogates that lack a partner.
 */
#include "platform/utf16_file_text.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

using namespace std::string_literals;

TEST(WithoutByteOrderMark, ReadsUtf16WithAMarkAsUtf8) {
  // U+FFFD written as UTF-8.
  const std::string replacement = "\xEF\xBF\xBD";
  struct Case {
    const char* what;
    // The s suffix keeps the zero bytes, at which a plain literal would end. Literals are split
    // before "A" because a hex escape would otherwise swallow it as one more digit.
    std::string content;
    std::string want;
  } cases[] = {
      {"little endian", "\xFF\xFE[\0G\0]\0\r\0\n\0"s, "[G]\r\n"},
      {"big endian", "\xFE\xFF\0[\0G\0]"s, "[G]"},
      {"beyond ASCII", "\xFF\xFE\xDC\0\xAC\x20"s, "\xC3\x9C\xE2\x82\xAC"},  // Ü€
      {"a pair of surrogates", "\xFF\xFE\x3D\xD8\x00\xDE"s, "\xF0\x9F\x98\x80"},
      {"a pair, big endian", "\xFE\xFF\xD8\x3D\xDE\x00"s, "\xF0\x9F\x98\x80"},
      {"a high surrogate last", "\xFF\xFE" "A\0\x3D\xD8"s, "A" + replacement},
      {"a high surrogate before a letter", "\xFF\xFE\x3D\xD8" "A\0"s, replacement + "A"},
      {"two high surrogates", "\xFF\xFE\x3D\xD8\x3D\xD8\x00\xDE"s, replacement + "\xF0\x9F\x98\x80"},
      {"a low surrogate alone", "\xFF\xFE\x00\xDE" "A\0"s, replacement + "A"},
      {"an odd length", "\xFF\xFE" "A\0B"s, "A" + replacement},
      {"the mark alone", "\xFF\xFE", ""},
      {"a UTF-8 mark", "\xEF\xBB\xBF[G]", "[G]"},
      {"no mark: ANSI text stays for its reader", "\xFF" "A\0"s, "\xFF" "A\0"s},
      {"one byte", "\xFE", "\xFE"},
  };
  for (const Case& c : cases) {
    std::string storage;
    // The view may point into storage, so it is copied while storage is still alive.
    EXPECT_EQ(std::string(WithoutByteOrderMark(c.content, storage)), c.want) << c.what;
  }
}

}  // namespace
}  // namespace platform
