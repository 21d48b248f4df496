// What a desktop message box shows and how its answers map, kept apart from
// the toolkit: text made displayable, the buttons with their keys, and tab
// stops that keep tab-aligned columns lined up in a proportional font.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dialog.h"

namespace platform {

// Valid UTF-8 (each bad byte and NUL becomes U+FFFD) with CR LF and lone CR
// turned into LF; tabs stay.
std::string DisplayText(std::string_view text);

// Valid UTF-8 on one line: line breaks and tabs become blanks.
std::string DisplayTitle(std::string_view title);

struct DialogButton {
  DialogAnswer answer;
  const char* label;  // "_" marks the mnemonic
  char key;           // lower-case letter that answers without Alt; 0: none
};

std::vector<DialogButton> ButtonsOf(DialogButtons buttons);

// The box's default answer when it has such a button, else the first button.
DialogAnswer DefaultAnswerOf(const MessageBox& box);

// The answer for a toolkit response: a button's answer, or what closing the
// window means (OK for an OK box, the default button otherwise).
DialogAnswer AnswerForResponse(const MessageBox& box, int response);

// The button a plain letter key chooses, as on the original system.
std::optional<DialogAnswer> AnswerForKey(DialogButtons buttons, char32_t key);

// The width in pixels the message wraps at. Prose wraps at five eighths of
// the screen's work area, which keeps lines readable; text in tab-aligned
// columns is as wide as it needs (`natural_width`, unwrapped), up to the work
// area less `reserved` (the box's frame and icon), so that a small screen does
// not wrap a column under the one before it.
int WrapWidth(std::string_view text, int natural_width, int work_width, int reserved);

// Tab stop positions in pixels for text shown with `measure` (pixel width of
// a tab-free run). Empty when the text has no tabs.
std::vector<int> TabStops(std::string_view text, const std::function<int(std::string_view)>& measure,
                          int char_width);

}  // namespace platform
