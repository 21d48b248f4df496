// Tests of Jet text decoding: Jet 4 compressed and plain UTF-16 forms, mode
// switches, surrogates and damaged endings, and the same results as a plain
// unit-by-unit decoder on random bytes.
#include "launcher/components/jet/jet_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/code_pages.h"

namespace launcher {
namespace {

// Takes numbers so that zero bytes count: a string made from a plain literal would end at the
// first one.
std::string Bytes(std::initializer_list<int> bytes) {
  std::string out;
  for (int b : bytes) out += static_cast<char>(b);
  return out;
}

TEST(JetTextTest, Decodes) {
  // In the pair split by two switches, a zero turns to two bytes, D83D is kept waiting, two zeros
  // turn to one byte and back, and DE01 completes the pair: 0x10000 + (0x3D << 10) + 0x201 =
  // U+1F601.
  const struct {
    const char* name;
    std::string bytes;
    std::string text;
  } cases[] = {
      {"empty", "", ""},
      {"mark only", Bytes({0xFF, 0xFE}), ""},
      {"compressed ASCII", "\xFF\xFE" "Alpha.adf", "Alpha.adf"},
      {"compressed Latin-1", Bytes({0xFF, 0xFE, 'G', 0xFC, 'n'}), "Gün"},
      {"switch to two bytes and back", Bytes({0xFF, 0xFE, 'a', 0, 0xE5, 0x65, 0, 'b'}), "a日b"},
      {"two bytes at the end cut short", Bytes({0xFF, 0xFE, 'a', 0, 0xE5}), "a"},
      {"plain UTF-16", Bytes({'H', 0, 'i', 0}), "Hi"},
      {"plain UTF-16, odd last byte dropped", Bytes({'H', 0, 'i'}), "H"},
      {"surrogate pair", Bytes({0x3D, 0xD8, 0x00, 0xDE}), "😀"},
      {"lone high surrogate at the end", Bytes({'a', 0, 0x3D, 0xD8}), "a\uFFFD"},
      {"lone low surrogate", Bytes({0x00, 0xDE, 'a', 0}), "\uFFFDa"},
      {"high surrogate before a plain unit", Bytes({0x3D, 0xD8, 'a', 0}), "\uFFFDa"},
      {"high surrogate then compressed byte",
       Bytes({0xFF, 0xFE, 0, 0x3D, 0xD8, 0, 'a'}), "\uFFFDa"},
      {"pair split by two switches", Bytes({0xFF, 0xFE, 0, 0x3D, 0xD8, 0, 0, 0x01, 0xDE}), "😁"},
      // A zero byte switches modes even where a two-byte unit would start.
      {"zero low byte of a unit switches", Bytes({0xFF, 0xFE, 0, 0x00, 0x41}), "A"},
      {"long ASCII run past eight bytes", "\xFF\xFE" "Set A\\G20000 (1999)(Pixel Forge)[a].adf",
       "Set A\\G20000 (1999)(Pixel Forge)[a].adf"},
      {"ASCII run ending in Latin-1", Bytes({0xFF, 0xFE, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 0xE9}),
       "abcdefghi\u00e9"},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeJet4Text(c.bytes), c.text) << c.name;
}

TEST(JetTextTest, AppendsToWhatIsThere) {
  std::string out = "x";
  // The first call takes the plain copy for ASCII; the second makes room for 4 more bytes, writes
  // the 3 of U+FFFD from position 3 on and cuts the length from 7 to 6.
  AppendJet4Text("\xFF\xFE" "yz", out);
  AppendJet4Text(Bytes({0x3D, 0xD8}), out);
  EXPECT_EQ(out, "xyz\uFFFD");
}

// The decoding spelled out: units first, then pairs.
std::string ReferenceDecode(const std::string& bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  std::vector<char32_t> units;
  if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE) {
    bool compressed = true;
    for (size_t i = 2; i < n;) {
      // Tested before the mode, so a zero where a two-byte unit would start switches back as well.
      // A zero high byte does not get here, being taken together with its low byte.
      if (p[i] == 0) {
        compressed = !compressed;
        ++i;
      } else if (compressed) {
        units.push_back(p[i++]);
      } else if (i + 1 < n) {
        units.push_back(p[i] | (p[i + 1] << 8));
        i += 2;
      } else {
        break;
      }
    }
  } else {
    for (size_t i = 0; i + 1 < n; i += 2) units.push_back(p[i] | (p[i + 1] << 8));
  }
  std::u32string code_points;
  for (size_t i = 0; i < units.size(); ++i) {
    char32_t c = units[i];
    // Pairs are joined only after all units are gathered, so halves with mode switches between
    // them are neighbours here; the decoder under test has to carry the first half over in
    // `pending` instead.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    code_points += c;
  }
  std::string out;
  // Does not go through PutUtf8, so an error there would show as a difference. U+65E5, for one,
  // becomes E6 97 A5.
  for (char32_t c : code_points) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

TEST(JetTextTest, AgreesWithUnitByUnitDecodingOnRandomBytes) {
  // A fixed seed, and % in place of a library distribution, whose results may differ between
  // standard libraries, give the same bytes on each run, so a failing round can be repeated.
  std::mt19937 random(7);
  // Bytes that matter: zero (switch), ASCII, Latin-1, surrogate halves.
  const unsigned char alphabet[] = {0x00, 'a', 'Z', 0x7F, 0x80, 0xE9, 0xFF, 0xD8, 0xDB, 0xDC, 0xDF, 0x3D};
  for (int round = 0; round < 20000; ++round) {
    std::string bytes;
    // Odd rounds begin with the mark; even ones stay plain UTF-16, since FE is not in the alphabet
    // and chance can't form the mark.
    if (round % 2) bytes = Bytes({0xFF, 0xFE});
    const size_t length = random() % 300;
    for (size_t i = 0; i < length; ++i) bytes += static_cast<char>(alphabet[random() % sizeof alphabet]);
    ASSERT_EQ(DecodeJet4Text(bytes), ReferenceDecode(bytes)) << round;
  }
}

TEST(JetTextTest, DecodesJet3CodePages) {
  // Jet 3 text has no switches, so a zero byte comes out as NUL; that string is given with its
  // length to keep it whole. One literal is split before "d" because the hex escape would
  // otherwise take that letter in.
  const struct {
    int code_page;
    std::string bytes;
    std::string want;
  } cases[] = {
      {1252, "Plain ASCII, long enough for the fast path", "Plain ASCII, long enough for the fast path"},
      {1252, "Caf\xE9 \x8C\x80", "Café Œ€"},
      {1252, "\x81\x8D\x8F\x90\x9D", "\u0081\u008D\u008F\u0090\u009D"},  // undefined in 1252
      {1252, "\xA0\xFF", "\u00A0ÿ"},
      {1252, std::string("a\0b", 3), std::string("a\0b", 3)},
      {1250, "Za\xBF\xF3\xB3\xE6 \xA3\xF3" "d\x9F \x80", "Zażółć Łódź €"},
      {1251, "\xCF\xF0\xE8\xE2\xE5\xF2", "Привет"},
      {1253, "\xC1\xE8\xDE\xED\xE1", "Αθήνα"},
      {1254, "\xDE\xFE\xF0\xFD\xDD", "Şşğıİ"},
  };
  for (const auto& c : cases) {
    // The "x" shows that the text is appended, not put in place of what was there.
    std::string out = "x";
    AppendJet3Text(c.bytes, platform::CodePageHighHalf(c.code_page), out);
    EXPECT_EQ(out, "x" + c.want) << c.code_page << " " << c.want;
  }
}

}  // namespace
}  // namespace launcher
