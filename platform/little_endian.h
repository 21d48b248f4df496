// Numbers stored least significant byte first, as the Jet and zip formats
// keep them: read from bytes or a string, and written into a string.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

inline uint16_t Le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t Le32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
inline uint64_t Le64(const unsigned char* p) { return Le32(p) | static_cast<uint64_t>(Le32(p + 4)) << 32; }

// At byte `at` of `s`; the caller has checked the bytes are there.
inline uint16_t Le16(const std::string& s, size_t at) {
  return Le16(reinterpret_cast<const unsigned char*>(s.data()) + at);
}
inline uint32_t Le32(const std::string& s, size_t at) {
  return Le32(reinterpret_cast<const unsigned char*>(s.data()) + at);
}
inline uint64_t Le64(const std::string& s, size_t at) {
  return Le64(reinterpret_cast<const unsigned char*>(s.data()) + at);
}

inline void AppendLe16(std::string* out, uint32_t value) {
  out->push_back(static_cast<char>(value & 0xFF));
  out->push_back(static_cast<char>((value >> 8) & 0xFF));
}
inline void AppendLe32(std::string* out, uint32_t value) {
  AppendLe16(out, value & 0xFFFF);
  AppendLe16(out, value >> 16);
}
inline void AppendLe64(std::string* out, uint64_t value) {
  AppendLe32(out, static_cast<uint32_t>(value));
  AppendLe32(out, static_cast<uint32_t>(value >> 32));
}
// Overwrites the two bytes at `at`.
inline void SetLe16(std::string* s, size_t at, uint32_t value) {
  (*s)[at] = static_cast<char>(value & 0xFF);
  (*s)[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

}  // namespace platform
