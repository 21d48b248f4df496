// The desktop notice over D-Bus with GIO, built as the module the programs
// load when they send one: the session's notification service
// (org.freedesktop.Notifications) is handed the notice, and no answer is
// waited for, so that a frontend that started the program is never held up.
#include <gio/gio.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "platform/desktop_notice_module.h"

namespace {

// The session bus's address, never one that would start a bus: a desktop
// session names it, or has it at $XDG_RUNTIME_DIR/bus. "" when neither.
std::string SessionBusAddress() {
  const char* named = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (named && *named) return named;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return "";
  const std::string socket = std::string(runtime) + "/bus";
  struct stat st {};
  if (stat(socket.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return "";
  gchar* escaped = g_dbus_address_escape_value(socket.c_str());
  std::string address = std::string("unix:path=") + escaped;
  g_free(escaped);
  return address;
}

// Text the bus takes: valid UTF-8, with the characters a service may read as
// markup in a body written out.
std::string Valid(const char* text) {
  gchar* valid = g_utf8_make_valid(text ? text : "", -1);
  std::string result = valid;
  g_free(valid);
  return result;
}

std::string Plain(const char* text) {
  gchar* escaped = g_markup_escape_text(Valid(text).c_str(), -1);
  std::string result = escaped;
  g_free(escaped);
  return result;
}

// One step of the hand-over, run on a private main context until its
// callback says it is done or the deadline cancels it.
struct Step {
  GMainContext* context;
  GCancellable* cancellable;
  bool done = false;
  GDBusConnection* connection = nullptr;
};

void Connected(GObject*, GAsyncResult* result, gpointer data) {
  Step& step = *static_cast<Step*>(data);
  step.connection = g_dbus_connection_new_for_address_finish(result, nullptr);
  step.done = true;
}

void Flushed(GObject* source, GAsyncResult* result, gpointer data) {
  Step& step = *static_cast<Step*>(data);
  g_dbus_connection_flush_finish(G_DBUS_CONNECTION(source), result, nullptr);
  step.done = true;
}

gboolean Expired(gpointer data) {
  g_cancellable_cancel(static_cast<GCancellable*>(data));
  return G_SOURCE_REMOVE;
}

void RunStep(Step& step) {
  while (!step.done) g_main_context_iteration(step.context, TRUE);
  step.done = false;
}

GDBusMessage* NotifyMessage(const DesktopNoticeRequest& request) {
  GDBusMessage* message =
      g_dbus_message_new_method_call("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                     "org.freedesktop.Notifications", "Notify");
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  // A failure the person should see, not one that passes unnoticed.
  g_variant_builder_add(&hints, "{sv}", "urgency", g_variant_new_byte(2));
  const std::string app = Valid(request.app_name);
  const std::string summary = Valid(request.summary);
  const std::string body = Plain(request.body);
  g_dbus_message_set_body(message, g_variant_new("(susssasa{sv}i)", app.c_str(), 0u, "dialog-error",
                                                 summary.c_str(), body.c_str(), nullptr, &hints, -1));
  // Fire and forget: the service's answer is not waited for.
  g_dbus_message_set_flags(message, G_DBUS_MESSAGE_FLAGS_NO_REPLY_EXPECTED);
  return message;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int SendDesktopNotice(const DesktopNoticeRequest* request) {
  const std::string address = SessionBusAddress();
  if (address.empty()) return 0;
  GMainContext* context = g_main_context_new();
  g_main_context_push_thread_default(context);
  Step step{context, g_cancellable_new()};
  GSource* deadline = g_timeout_source_new(request->timeout_ms > 0 ? request->timeout_ms : 1);
  g_source_set_callback(deadline, Expired, step.cancellable, nullptr);
  g_source_attach(deadline, context);

  g_dbus_connection_new_for_address(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, step.cancellable, Connected, &step);
  RunStep(step);
  int sent = 0;
  if (GDBusConnection* connection = step.connection) {
    GDBusMessage* message = NotifyMessage(*request);
    if (g_dbus_connection_send_message(connection, message, G_DBUS_SEND_MESSAGE_FLAGS_NONE, nullptr, nullptr)) {
      g_dbus_connection_flush(connection, step.cancellable, Flushed, &step);
      RunStep(step);
      sent = !g_cancellable_is_cancelled(step.cancellable);
    }
    g_object_unref(message);
    g_dbus_connection_set_exit_on_close(connection, FALSE);
    g_dbus_connection_close(connection, nullptr, nullptr, nullptr);
    g_object_unref(connection);
  }
  g_source_destroy(deadline);
  g_source_unref(deadline);
  g_object_unref(step.cancellable);
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
  return sent;
}
