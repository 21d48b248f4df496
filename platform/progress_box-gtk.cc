// The progress box on GTK 3, in the module that holds the message boxes. The
// work runs on another thread and only bumps counters; this window, on the
// thread that shows the boxes, reads them a few times a second. It stays
// above other windows and cannot be minimised, so a launch in progress is
// never hidden behind the frontend that started it.
#include <gtk/gtk.h>

#include <string>

#include "platform/box_window.h"
#include "platform/desktop_dialog_layout.h"
#include "platform/desktop_dialog_module.h"
#include "platform/gtk_start.h"
#include "platform/progress_text.h"

namespace platform {

namespace {

constexpr guint kPollMs = 150;

class ProgressWindow {
 public:
  explicit ProgressWindow(const DesktopProgressRequest& request) : request_(request) {
    window_ = gtk_dialog_new();
    GtkWindow* window = GTK_WINDOW(window_);
    gtk_window_set_title(window, DisplayTitle({request.title, request.title_size}).c_str());
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    MarkAsBox(window, "dialog-information");
    gtk_container_set_border_width(GTK_CONTAINER(window_), 6);

    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
    gtk_container_set_border_width(GTK_CONTAINER(column), 6);
    GtkWidget* action = gtk_label_new(DisplayTitle({request.action, request.action_size}).c_str());
    gtk_label_set_xalign(GTK_LABEL(action), 0);
    gtk_label_set_ellipsize(GTK_LABEL(action), PANGO_ELLIPSIZE_START);
    gtk_label_set_max_width_chars(GTK_LABEL(action), 70);
    gtk_label_set_width_chars(GTK_LABEL(action), 50);
    bar_ = gtk_progress_bar_new();
    amount_ = gtk_label_new("");
    gtk_label_set_xalign(GTK_LABEL(amount_), 0);
    gtk_box_pack_start(GTK_BOX(column), action, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(column), bar_, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(column), amount_, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(window_))), column, TRUE, TRUE, 0);
    cancel_ = gtk_dialog_add_button(GTK_DIALOG(window_), "_Cancel", GTK_RESPONSE_CANCEL);

    // Escape, the window's close button and Cancel all ask the work to stop;
    // the window stays until it has.
    g_signal_connect(window_, "response", G_CALLBACK(&ProgressWindow::OnResponse), this);
    g_signal_connect(window_, "delete-event", G_CALLBACK(&ProgressWindow::OnDelete), this);
  }
  ~ProgressWindow() {
    if (timer_) g_source_remove(timer_);
    gtk_widget_destroy(window_);
  }
  ProgressWindow(const ProgressWindow&) = delete;
  ProgressWindow& operator=(const ProgressWindow&) = delete;

  void Run() {
    if (Update()) return;
    gtk_widget_show_all(window_);
    gtk_widget_grab_focus(cancel_);
    timer_ = g_timeout_add(kPollMs, &ProgressWindow::OnTimer, this);
    loop_ = g_main_loop_new(nullptr, FALSE);
    g_main_loop_run(loop_);
    g_main_loop_unref(loop_);
    loop_ = nullptr;
  }

 private:
  // Shows the counters; true once the work has finished.
  bool Update() {
    unsigned long long done = 0, expected = 0;
    const bool finished = request_.poll(request_.work, &done, &expected) != 0;
    const double fraction = ProgressFraction(done, expected);
    if (fraction >= 0) {
      gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(bar_), fraction);
    } else {
      gtk_progress_bar_pulse(GTK_PROGRESS_BAR(bar_));
    }
    std::string text = ProgressAmount(done, expected);
    if (cancelling_) text += " - cancelling";
    gtk_label_set_text(GTK_LABEL(amount_), text.c_str());
    return finished;
  }

  static gboolean OnTimer(gpointer data) {
    auto* self = static_cast<ProgressWindow*>(data);
    if (!self->Update()) return G_SOURCE_CONTINUE;
    self->timer_ = 0;
    g_main_loop_quit(self->loop_);
    return G_SOURCE_REMOVE;
  }

  static void OnResponse(GtkDialog*, int, ProgressWindow* self) {
    if (self->cancelling_) return;
    self->cancelling_ = true;
    self->request_.cancel(self->request_.work);
    gtk_widget_set_sensitive(self->cancel_, FALSE);
    self->Update();
  }

  // Closing is Cancel too, and the window stays until the work stopped.
  static gboolean OnDelete(GtkWidget*, GdkEvent*, ProgressWindow* self) {
    OnResponse(nullptr, GTK_RESPONSE_DELETE_EVENT, self);
    return TRUE;
  }

  const DesktopProgressRequest& request_;
  GtkWidget* window_ = nullptr;
  GtkWidget* bar_ = nullptr;
  GtkWidget* amount_ = nullptr;
  GtkWidget* cancel_ = nullptr;
  GMainLoop* loop_ = nullptr;
  guint timer_ = 0;
  bool cancelling_ = false;
};


}  // namespace

}  // namespace platform

extern "C" __attribute__((visibility("default"))) int ShowDesktopProgress(const DesktopProgressRequest* request) {
  if (!platform::StartGtk()) return 0;
  {
    platform::ProgressWindow window(*request);
    window.Run();
  }
  platform::SettleGtk();
  return 1;
}
