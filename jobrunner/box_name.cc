#include "jobrunner/box_name.h"

namespace jobrunner {

namespace {

constexpr char kEllipsis[] = "...";
// The longest UTF-8 character has three continuation bytes; text that is not
// UTF-8 is cut after that many steps wherever it stands.
constexpr int kMaxContinuationBytes = 3;

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string BoxName(const std::string& name) {
  if (name.size() <= kBoxNameMax) return name;
  const size_t room = kBoxNameMax - (sizeof kEllipsis - 1);
  size_t head_end = room / 2;
  for (int i = 0; i < kMaxContinuationBytes && IsContinuationByte(name[head_end]); ++i) --head_end;
  size_t tail_start = name.size() - (room - room / 2);
  for (int i = 0; i < kMaxContinuationBytes && IsContinuationByte(name[tail_start]); ++i) ++tail_start;
  return name.substr(0, head_end) + kEllipsis + name.substr(tail_start);
}

}  // namespace jobrunner
