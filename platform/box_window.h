// What the window manager is told of a box of ours, the message boxes and the
// progress box alike: no parent window holds them, so they are dialogs kept
// above everything that can be moved and closed but neither minimised nor
// maximised, and they carry an icon for the frame and the task list.
#pragma once

typedef struct _GtkWindow GtkWindow;

namespace platform {

// Before the window is shown. `icon_name` names a theme icon; nullptr for none.
void MarkAsBox(GtkWindow* window, const char* icon_name);

}  // namespace platform
