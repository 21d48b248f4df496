// Toolkit-free parts of the desktop message box.
#include "platform/desktop_dialog_layout.h"

#include <algorithm>
#include <cstdint>

namespace platform {

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD
constexpr int kCellsPerTab = 8;

// Length of the well-formed UTF-8 sequence at `i`, 0 when it is not one.
size_t SequenceLength(std::string_view s, size_t i) {
  // Plain char may be signed, which would make bytes from 0x80 up negative and break the range
  // checks below.
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  const uint8_t b = byte(i);
  // NUL counts as ill-formed, so ValidUtf8 replaces it like a bad byte.
  if (b < 0x80) return b == 0 ? 0 : 1;
  size_t n;
  uint8_t lo = 0x80, hi = 0xBF;  // range of the second byte
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3;
    if (b == 0xE0) lo = 0xA0;  // overlong
    if (b == 0xED) hi = 0x9F;  // surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4;
    if (b == 0xF0) lo = 0x90;  // overlong
    if (b == 0xF4) hi = 0x8F;  // above U+10FFFF
  } else {
    return 0;
  }
  // Must come before the reads below, which would otherwise run past the end of a sequence cut
  // short.
  if (i + n > s.size()) return 0;
  if (byte(i + 1) < lo || byte(i + 1) > hi) return 0;
  for (size_t k = 2; k < n; ++k) {
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  }
  return n;
}

std::string ValidUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    size_t n = SequenceLength(s, i);
    if (n == 0) {
      out += kReplacement;
      // Only one byte is skipped, so what follows is judged afresh: E6 97 'x' gives two
      // replacements and keeps the x.
      ++i;
    } else {
      out.append(s, i, n);
      i += n;
    }
  }
  return out;
}

// Counts the bytes that are not continuation bytes (10xxxxxx), which equals the characters only in
// valid UTF-8.
size_t CodePoints(std::string_view s) {
  return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

}  // namespace

std::string DisplayText(std::string_view text) {
  std::string valid = ValidUtf8(text);
  std::string out;
  out.reserve(valid.size());
  for (size_t i = 0; i < valid.size(); ++i) {
    if (valid[i] != '\r') {
      out += valid[i];
    } else {
      out += '\n';
      if (i + 1 < valid.size() && valid[i + 1] == '\n') ++i;
    }
  }
  return out;
}

std::string DisplayTitle(std::string_view title) {
  std::string out = ValidUtf8(title);
  // Working bytewise is fine, since multi-byte UTF-8 holds no byte below 0x80. CR LF becomes two
  // blanks.
  std::replace_if(out.begin(), out.end(), [](char c) { return c == '\r' || c == '\n' || c == '\t'; }, ' ');
  return out;
}

// The order matters: DefaultAnswerOf falls back to the first entry. The list is never empty, so
// front() there is valid.
std::vector<DialogButton> ButtonsOf(DialogButtons buttons) {
  switch (buttons) {
    case DialogButtons::kAbortRetryIgnore:
      return {{DialogAnswer::kAbort, "_Abort", 'a'},
              {DialogAnswer::kRetry, "_Retry", 'r'},
              {DialogAnswer::kIgnore, "_Ignore", 'i'}};
    case DialogButtons::kYesNo:
      return {{DialogAnswer::kYes, "_Yes", 'y'}, {DialogAnswer::kNo, "_No", 'n'}};
    case DialogButtons::kRetryCancel:
      return {{DialogAnswer::kRetry, "_Retry", 'r'}, {DialogAnswer::kCancel, "_Cancel", 'c'}};
    case DialogButtons::kOk:
      break;
  }
  return {{DialogAnswer::kOk, "OK", 0}};
}

DialogAnswer DefaultAnswerOf(const MessageBox& box) {
  std::vector<DialogButton> buttons = ButtonsOf(box.buttons);
  for (const DialogButton& b : buttons) {
    if (b.answer == box.default_answer) return b.answer;
  }
  return buttons.front().answer;
}

DialogAnswer AnswerForResponse(const MessageBox& box, int response) {
  for (const DialogButton& b : ButtonsOf(box.buttons)) {
    if (static_cast<int>(b.answer) == response) return b.answer;
  }
  return DefaultAnswerOf(box);
}

std::optional<DialogAnswer> AnswerForKey(DialogButtons buttons, char32_t key) {
  if (key >= U'A' && key <= U'Z') key += U'a' - U'A';
  for (const DialogButton& b : ButtonsOf(buttons)) {
    if (b.key != 0 && static_cast<char32_t>(b.key) == key) return b.answer;
  }
  return std::nullopt;
}

int WrapWidth(std::string_view text, int natural_width, int work_width, int reserved) {
  // Multiplying first keeps the precision: 1024 * 5 / 8 is 640, while 5 / 8 alone would be 0.
  const int prose = std::max(240, work_width * 5 / 8);
  if (text.find('\t') == std::string_view::npos) return prose;
  // Never below prose, even when the frame takes most of a small screen: work 200 less reserved
  // 100 still gives 240.
  const int widest = std::max(prose, work_width - reserved);
  return std::min(std::max(prose, natural_width), widest);
}

// The text was laid out for tab stops every eight characters. Each tab goes
// to the stop it would reach counting characters, and every stop sits far
// enough right for the widest run that ends before it, so columns that line
// up in fixed-pitch text line up in any font.
std::vector<int> TabStops(std::string_view text, const std::function<int(std::string_view)>& measure,
                          int char_width) {
  struct Run {
    size_t from_stop;
    int width;
  };
  std::vector<std::vector<Run>> ending_at;  // by the stop the run's tab reaches
  // Ends on empty text and on a last line without a line break, because line_start then becomes
  // size + 1.
  for (size_t line_start = 0; line_start <= text.size();) {
    size_t line_end = std::min(text.find('\n', line_start), text.size());
    size_t stop = 0;
    for (size_t pos = line_start;;) {
      size_t tab = text.find('\t', pos);
      if (tab == std::string_view::npos || tab >= line_end) break;
      std::string_view run = text.substr(pos, tab - pos);
      // Fifteen characters from the line's start reach stop 15 / 8 + 1 = 2, eighteen reach stop 3.
      // Exactly eight go on to stop 2, so a tab always advances.
      size_t next = (stop * kCellsPerTab + CodePoints(run)) / kCellsPerTab + 1;
      if (ending_at.size() <= next) ending_at.resize(next + 1);
      ending_at[next].push_back({stop, run.empty() ? 0 : measure(run)});
      stop = next;
      pos = tab + 1;
    }
    line_start = line_end + 1;
  }
  if (ending_at.empty()) return {};

  const int spacing = std::max(1, char_width * kCellsPerTab);
  const int gap = std::max(1, measure(" "));
  // Entry 0 is the left edge, where lines start; it is no tab stop and is dropped from the result.
  std::vector<int> x(ending_at.size(), 0);
  // Ascending order is required: a run starts at a lower stop than it ends at, so x[r.from_stop]
  // is already final here.
  for (size_t k = 1; k < x.size(); ++k) {
    x[k] = x[k - 1] + spacing;
    // With spacing 56, gap 4 and the first stop at 56, a run 114 wide from the left edge moves the
    // second stop from 112 to 118, and later stops shift along.
    for (const Run& r : ending_at[k]) x[k] = std::max(x[k], x[r.from_stop] + r.width + gap);
  }
  return std::vector<int>(x.begin() + 1, x.end());
}

}  // namespace platform
