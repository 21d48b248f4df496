// Fixed-size values of Jet rows whose text form takes some work: Replication
// IDs and Numeric (Decimal) values.
#pragma once

#include <string>

namespace launcher {

// The 16 bytes of a Replication ID as DAO shows it:
// "{guid {01234567-89AB-CDEF-0123-456789ABCDEF}}", the first three groups
// stored little-endian.
std::string JetGuidText(const unsigned char* p);

// The 17 bytes of a Numeric value (a sign byte, then a 96-bit magnitude in
// four little-endian 32-bit words, the most significant first) as decimal
// text with `scale` digits after the point, trailing zeros dropped.
std::string JetNumericText(const unsigned char* p, unsigned scale);

}  // namespace launcher
