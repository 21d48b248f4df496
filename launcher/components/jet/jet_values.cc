// Replication IDs and Numeric values as text; see jet_values.h.
#include "launcher/components/jet/jet_values.h"

#include <algorithm>
#include <cstdint>

#include "launcher/components/jet/jet_format.h"

namespace launcher {

std::string JetGuidText(const unsigned char* p) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  // For each byte printed, the index where it is stored: 67 45 23 01 is read as 3, 2, 1, 0 and
  // prints 01234567. The last eight bytes keep their stored order.
  static constexpr int kOrder[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
  std::string out = "{guid {";
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    const unsigned char b = p[kOrder[i]];
    out += kHex[b >> 4];
    out += kHex[b & 0xF];
  }
  out += "}}";
  return out;
}

std::string JetNumericText(const unsigned char* p, unsigned scale) {
  // The magnitude as base-2^32 digits, least significant first.
  uint32_t words[4];
  for (int w = 0; w < 4; ++w) words[3 - w] = JetU32(p + 1 + 4 * w);
  std::string digits;  // least significant first
  // Each round divides the whole number by 10, from the top word down, and yields one digit. The
  // remainder carried down is below 10, so each quotient fits 32 bits. The first round runs even
  // for zero, which gives "0".
  for (;;) {
    bool zero = true;
    uint64_t remainder = 0;
    for (int w = 3; w >= 0; --w) {
      const uint64_t current = (remainder << 32) | words[w];
      words[w] = static_cast<uint32_t>(current / 10);
      remainder = current % 10;
      zero = zero && words[w] == 0;
    }
    digits += static_cast<char>('0' + remainder);
    if (zero) break;
  }
  // Jet allows 28 digits after the point.
  scale = std::min(scale, 28u);
  while (digits.size() <= scale) digits += '0';
  // The padding left at least one digit before the point: 5 at scale 3 became "5000", reversed
  // here to "0005" and split into "0" and "005".
  std::reverse(digits.begin(), digits.end());
  std::string out = digits.substr(0, digits.size() - scale);
  std::string fraction = digits.substr(digits.size() - scale);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  if (!fraction.empty()) out += "." + fraction;
  // The sign is decided on the finished text, so a zero with its sign bit set prints without a
  // minus.
  const bool negative = (p[0] & 0x80) != 0 && out != "0";
  return negative ? "-" + out : out;
}

}  // namespace launcher
