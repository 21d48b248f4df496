// Stand-in desktop notification service for tests, on the bus that
// DBUS_SESSION_BUS_ADDRESS names: `notification_service_stand_in <record>`
// takes the name org.freedesktop.Notifications, then writes "<record>.ready";
// each Notify call appends its application name, summary and body to
// <record>, each ended by a NUL byte, and is answered with a new id. It ends
// when the bus goes away. Exits with 2 when it cannot take the name.
#include <gio/gio.h>

#include <cstdio>
#include <string>

namespace {

constexpr char kInterface[] =
    "<node><interface name='org.freedesktop.Notifications'>"
    "<method name='Notify'>"
    "<arg type='s' direction='in'/><arg type='u' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='as' direction='in'/>"
    "<arg type='a{sv}' direction='in'/><arg type='i' direction='in'/><arg type='u' direction='out'/>"
    "</method>"
    "<method name='GetCapabilities'><arg type='as' direction='out'/></method>"
    "</interface></node>";

std::string record;
guint32 last_id = 0;

void Append(const std::string& fields) {
  FILE* out = std::fopen(record.c_str(), "ab");
  if (!out) return;
  std::fwrite(fields.data(), 1, fields.size(), out);
  std::fclose(out);
}

void Call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant* parameters,
          GDBusMethodInvocation* invocation, gpointer) {
  if (g_strcmp0(method, "GetCapabilities") == 0) {
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(as)", nullptr));
    return;
  }
  const gchar *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
  guint32 replaces = 0;
  g_variant_get_child(parameters, 0, "&s", &app);
  g_variant_get_child(parameters, 1, "u", &replaces);
  g_variant_get_child(parameters, 2, "&s", &icon);
  g_variant_get_child(parameters, 3, "&s", &summary);
  g_variant_get_child(parameters, 4, "&s", &body);
  Append(std::string(app) + '\0' + summary + '\0' + body + '\0');
  g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", ++last_id));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  record = argv[1];
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) return 2;
  g_dbus_connection_set_exit_on_close(bus, TRUE);
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kInterface, nullptr);
  const GDBusInterfaceVTable vtable = {Call, nullptr, nullptr, {}};
  if (!g_dbus_connection_register_object(bus, "/org/freedesktop/Notifications", node->interfaces[0], &vtable,
                                         nullptr, nullptr, nullptr)) {
    return 2;
  }
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
      g_variant_new("(su)", "org.freedesktop.Notifications", 4u /* do not queue */), G_VARIANT_TYPE("(u)"),
      G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
  guint32 answer = 0;
  if (!reply) return 2;
  g_variant_get(reply, "(u)", &answer);
  g_variant_unref(reply);
  if (answer != 1) return 2;  // not the primary owner
  if (FILE* ready = std::fopen((record + ".ready").c_str(), "wb")) std::fclose(ready);
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  g_main_loop_run(loop);
  return 0;
}
