// The desktop message box on GTK 3, built as the module the programs load
// with their first box. The programs have no main loop: each box runs one
// modally and lets the window go before it returns.
#include <gtk/gtk.h>

#include <algorithm>
#include <string>

#include "platform/box_window.h"
#include "platform/desktop_dialog_layout.h"
#include "platform/desktop_dialog_module.h"
#include "platform/gtk_start.h"

namespace platform {

namespace {

// A question without an icon of its own shows the question mark, as the
// other boxes show theirs.
const char* IconName(const MessageBox& box) {
  switch (box.icon) {
    case DialogIcon::kCritical: return "dialog-error";
    case DialogIcon::kWarning: return "dialog-warning";
    case DialogIcon::kInformation: return "dialog-information";
    case DialogIcon::kNone: break;
  }
  return box.buttons == DialogButtons::kYesNo ? "dialog-question" : nullptr;
}

// The theme's full-colour information icon is a pale bulb that hardly
// reads as one; its symbolic "i", drawn in a strong blue, does.
GtkWidget* IconImage(const MessageBox& box) {
  const char* name = IconName(box);
  if (!name) return nullptr;
  const bool information = box.icon == DialogIcon::kInformation;
  GtkWidget* image =
      gtk_image_new_from_icon_name(information ? "dialog-information-symbolic" : name, GTK_ICON_SIZE_DIALOG);
  if (information) {
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, "image { color: #1c71d8; }", -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(image), GTK_STYLE_PROVIDER(css),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);
  }
  return image;
}

// Room the box needs beside its message: icon, spacing, borders, a
// scroll bar and the window manager's frame.
constexpr int kReservedWidth = 140;

// The message drawn from one Pango layout, since only a layout of our own
// takes tab stops.
class MessageArea {
 public:
  MessageArea(std::string text, int work_width) : text_(std::move(text)), work_width_(work_width) {
    widget_ = gtk_drawing_area_new();
    g_signal_connect(widget_, "draw", G_CALLBACK(&MessageArea::OnDraw), this);
    g_signal_connect(widget_, "style-updated", G_CALLBACK(&MessageArea::OnStyleUpdated), this);
    AtkObject* accessible = gtk_widget_get_accessible(widget_);
    atk_object_set_role(accessible, ATK_ROLE_LABEL);
    atk_object_set_name(accessible, text_.c_str());
  }
  ~MessageArea() {
    if (layout_) g_object_unref(layout_);
  }
  MessageArea(const MessageArea&) = delete;
  MessageArea& operator=(const MessageArea&) = delete;

  GtkWidget* widget() const { return widget_; }

  // Again whenever the font may have changed.
  void Relayout() {
    if (layout_) g_object_unref(layout_);
    layout_ = gtk_widget_create_pango_layout(widget_, nullptr);
    pango_layout_set_text(layout_, text_.data(), static_cast<int>(text_.size()));

    std::vector<int> stops = TabStops(text_, [this](std::string_view run) { return Width(run); }, CharWidth());
    if (!stops.empty()) {
      PangoTabArray* tabs = pango_tab_array_new(static_cast<int>(stops.size()), TRUE);
      for (size_t i = 0; i < stops.size(); ++i) pango_tab_array_set_tab(tabs, static_cast<int>(i), PANGO_TAB_LEFT, stops[i]);
      pango_layout_set_tabs(layout_, tabs);
      pango_tab_array_free(tabs);
    }
    int natural = 0;
    pango_layout_get_pixel_size(layout_, &natural, nullptr);
    pango_layout_set_width(layout_, WrapWidth(text_, natural, work_width_, kReservedWidth) * PANGO_SCALE);
    pango_layout_set_wrap(layout_, PANGO_WRAP_WORD_CHAR);
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout_, &width, &height);
    gtk_widget_set_size_request(widget_, width, height);
  }

 private:
  int Width(std::string_view run) const {
    PangoLayout* layout = gtk_widget_create_pango_layout(widget_, nullptr);
    pango_layout_set_text(layout, run.data(), static_cast<int>(run.size()));
    int width = 0;
    pango_layout_get_pixel_size(layout, &width, nullptr);
    g_object_unref(layout);
    return width;
  }

  int CharWidth() const {
    PangoContext* context = gtk_widget_get_pango_context(widget_);
    PangoFontMetrics* metrics =
        pango_context_get_metrics(context, pango_context_get_font_description(context), nullptr);
    int width = PANGO_PIXELS(pango_font_metrics_get_approximate_char_width(metrics));
    pango_font_metrics_unref(metrics);
    return width;
  }

  static gboolean OnDraw(GtkWidget* widget, cairo_t* cr, MessageArea* self) {
    if (self->layout_) gtk_render_layout(gtk_widget_get_style_context(widget), cr, 0, 0, self->layout_);
    return FALSE;
  }

  static void OnStyleUpdated(GtkWidget*, MessageArea* self) { self->Relayout(); }

  std::string text_;
  int work_width_;
  GtkWidget* widget_ = nullptr;
  PangoLayout* layout_ = nullptr;
};

GdkRectangle WorkArea() {
  GdkRectangle area{0, 0, 1024, 768};
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (!monitor && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
  if (monitor) gdk_monitor_get_workarea(monitor, &area);
  return area;
}

struct KeyContext {
  GtkDialog* dialog;
  DialogButtons buttons;
};

// A plain letter answers like the button it names; with Alt it is GTK's
// mnemonic, so modified keys pass on.
gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, KeyContext* context) {
  const guint modifiers = GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK | GDK_HYPER_MASK | GDK_META_MASK;
  if (event->state & modifiers) return FALSE;
  std::optional<DialogAnswer> answer = AnswerForKey(context->buttons, gdk_keyval_to_unicode(event->keyval));
  if (!answer) return FALSE;
  gtk_dialog_response(context->dialog, static_cast<int>(*answer));
  return TRUE;
}

// How often an open box looks whether the program was told to stop.
constexpr guint kStopCheckMs = 150;

struct StopWatch {
  GtkDialog* dialog;
  int (*stop_requested)();
  int default_response;
  guint source;
};

// A program told to stop does not wait for someone to read a box: it closes
// as if its default button had been pressed.
gboolean OnStopCheck(gpointer data) {
  auto* watch = static_cast<StopWatch*>(data);
  if (!watch->stop_requested()) return G_SOURCE_CONTINUE;
  watch->source = 0;
  gtk_dialog_response(watch->dialog, watch->default_response);
  return G_SOURCE_REMOVE;
}

// GTK starts with the first box. Where it cannot start, Show answers 0 and
// the box goes to the console.
class DesktopDialog {
 public:
  int Show(const MessageBox& box, int (*stop_requested)()) {
    if (stop_requested && stop_requested()) return static_cast<int>(DefaultAnswerOf(box));
    if (!StartGtk()) return 0;

    const GdkRectangle work = WorkArea();
    GtkWidget* window = gtk_dialog_new();
    GtkDialog* dialog = GTK_DIALOG(window);
    gtk_window_set_title(GTK_WINDOW(window), DisplayTitle(box.title).c_str());
    gtk_window_set_modal(GTK_WINDOW(window), TRUE);
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    // There is no parent window to hang the box on: kept above everything and
    // without minimise and maximise, it cannot disappear while the run waits.
    MarkAsBox(GTK_WINDOW(window), IconName(box));
    gtk_container_set_border_width(GTK_CONTAINER(window), 6);

    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 16);
    gtk_container_set_border_width(GTK_CONTAINER(row), 6);
    // Wider than three buttons, so a short message leaves them at the right
    // instead of spread across the box.
    gtk_widget_set_size_request(row, 360, -1);
    if (GtkWidget* image = IconImage(box)) {
      gtk_widget_set_valign(image, GTK_ALIGN_START);
      gtk_box_pack_start(GTK_BOX(row), image, FALSE, FALSE, 0);
    }
    // Text too long for the screen wraps and scrolls, so the buttons stay reachable.
    MessageArea message(DisplayText(box.text), work.width);
    GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_propagate_natural_width(GTK_SCROLLED_WINDOW(scroller), TRUE);
    gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(scroller), TRUE);
    gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(scroller), std::max(120, work.height * 2 / 3));
    gtk_container_add(GTK_CONTAINER(scroller), message.widget());
    gtk_box_pack_start(GTK_BOX(row), scroller, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(dialog)), row, TRUE, TRUE, 0);
    message.Relayout();

    const DialogAnswer default_answer = DefaultAnswerOf(box);
    GtkWidget* default_button = nullptr;
    for (const DialogButton& b : ButtonsOf(box.buttons)) {
      GtkWidget* button = gtk_dialog_add_button(dialog, b.label, static_cast<int>(b.answer));
      if (b.answer == default_answer) default_button = button;
    }
    gtk_dialog_set_default_response(dialog, static_cast<int>(default_answer));
    gtk_widget_grab_focus(default_button);
    // Buttons of their natural width at the right, apart from the text.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GtkWidget* actions = gtk_dialog_get_action_area(dialog);
    G_GNUC_END_IGNORE_DEPRECATIONS
    gtk_button_box_set_layout(GTK_BUTTON_BOX(actions), GTK_BUTTONBOX_END);
    gtk_box_set_spacing(GTK_BOX(actions), 8);
    gtk_widget_set_margin_top(actions, 12);
    gtk_widget_set_margin_start(actions, 6);
    gtk_widget_set_margin_end(actions, 6);
    gtk_widget_set_margin_bottom(actions, 6);
    gtk_widget_set_halign(actions, GTK_ALIGN_END);

    KeyContext keys{dialog, box.buttons};
    g_signal_connect(window, "key-press-event", G_CALLBACK(OnKeyPress), &keys);

    gtk_widget_show_all(window);
    // After showing, which resets it: marks the button Enter takes.
    gtk_window_set_focus_visible(GTK_WINDOW(window), TRUE);
    // The run also ends when something else takes the window down.
    g_object_add_weak_pointer(G_OBJECT(window), reinterpret_cast<gpointer*>(&window));
    StopWatch stop{dialog, stop_requested, static_cast<int>(default_answer), 0};
    if (stop_requested) stop.source = g_timeout_add(kStopCheckMs, OnStopCheck, &stop);
    const int response = gtk_dialog_run(dialog);
    if (stop.source) g_source_remove(stop.source);
    if (window) {
      g_object_remove_weak_pointer(G_OBJECT(window), reinterpret_cast<gpointer*>(&window));
      gtk_widget_destroy(window);
    }
    SettleGtk();
    return static_cast<int>(AnswerForResponse(box, response));
  }
};

}  // namespace

}  // namespace platform

extern "C" __attribute__((visibility("default"))) int ShowDesktopBox(const DesktopBoxRequest* request) {
  static platform::DesktopDialog dialog;
  platform::MessageBox box;
  box.text.assign(request->text, request->text_size);
  box.title.assign(request->title, request->title_size);
  box.icon = static_cast<platform::DialogIcon>(request->icon);
  box.buttons = static_cast<platform::DialogButtons>(request->buttons);
  box.default_answer = static_cast<platform::DialogAnswer>(request->default_answer);
  return dialog.Show(box, request->stop_requested);
}
