#include "platform/gtk_start.h"

#include <errno.h>
#include <gtk/gtk.h>

#include <mutex>
#include <thread>

namespace platform {

bool StartGtk() {
  static std::once_flag start;
  static bool started = false;
  static std::thread::id thread;
  std::call_once(start, [] {
    // The programs' text handling assumes the C locale; GTK must not change it.
    gtk_disable_setlocale();
    g_set_prgname(program_invocation_short_name);
    started = gtk_init_check(nullptr, nullptr);
    thread = std::this_thread::get_id();
  });
  return started && std::this_thread::get_id() == thread;
}

void SettleGtk() {
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  gdk_display_sync(gdk_display_get_default());
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

}  // namespace platform
