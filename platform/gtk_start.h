// GTK inside the desktop dialog module, started once for its boxes and its
// progress window alike, on the thread that asks first, which it then
// belongs to.
#pragma once

namespace platform {

// Whether GTK runs and may be used from the calling thread.
bool StartGtk();
// Lets the server take a window down before the program goes on.
void SettleGtk();

}  // namespace platform
