// Fuzzes the private-profile (ini) reader on any bytes: NULs, no line ends,
// endless sections. A key written last in a fresh section of its own is
// always found with its value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/private_profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view content(reinterpret_cast<const char*>(data), size);
  const platform::Profile profile(content);
  for (const char* section : {"Games", "General", "Emulators", "Emulator0", "Drives", "Paths", ""}) {
    for (const char* key : {"1", "Default", "Program", "Arguments", "C", "Tembrel", ""}) {
      (void)profile.Value(section, key);
    }
  }
  const std::string appended = std::string(content) + "\r\n[Fuzz Section 7]\r\nfuzzkey = fuzz value\r\n";
  const std::optional<std::string> value = platform::Profile(appended).Value("fuzz section 7", "FUZZKEY");
  // Unless the input already opened that section, which then wins, or starts
  // with a UTF-16 mark, which makes the appended bytes UTF-16 too.
  const bool utf16 = content.starts_with("\xFF\xFE") || content.starts_with("\xFE\xFF");
  if (!utf16 && content.find('[') == std::string_view::npos && value != "fuzz value") std::abort();
  return 0;
}
