#include "platform/box_window.h"

#include <gtk/gtk.h>

namespace platform {

namespace {

// Motif hints are all some window managers read, while others read only the
// EWMH ones: the window's type and the actions it allows.
void OnRealize(GtkWidget* widget, gpointer) {
  GdkWindow* window = gtk_widget_get_window(widget);
  gdk_window_set_functions(window, static_cast<GdkWMFunction>(GDK_FUNC_MOVE | GDK_FUNC_CLOSE));
  gdk_window_set_decorations(window, static_cast<GdkWMDecoration>(GDK_DECOR_BORDER | GDK_DECOR_TITLE | GDK_DECOR_MENU));
  GdkAtom actions[] = {gdk_atom_intern_static_string("_NET_WM_ACTION_MOVE"),
                       gdk_atom_intern_static_string("_NET_WM_ACTION_CLOSE")};
  gdk_property_change(window, gdk_atom_intern_static_string("_NET_WM_ALLOWED_ACTIONS"),
                      gdk_atom_intern_static_string("ATOM"), 32, GDK_PROP_MODE_REPLACE,
                      reinterpret_cast<const guchar*>(actions), G_N_ELEMENTS(actions));
}

}  // namespace

void MarkAsBox(GtkWindow* window, const char* icon_name) {
  gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_DIALOG);
  gtk_window_set_keep_above(window, TRUE);
  gtk_window_set_resizable(window, FALSE);
  if (icon_name) gtk_window_set_icon_name(window, icon_name);
  if (gtk_widget_get_realized(GTK_WIDGET(window))) {
    OnRealize(GTK_WIDGET(window), nullptr);
  } else {
    g_signal_connect(window, "realize", G_CALLBACK(OnRealize), nullptr);
  }
}

}  // namespace platform
