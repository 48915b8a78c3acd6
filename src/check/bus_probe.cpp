/*
 * Looks up desktop settings through GSettings and asks the permission store and logind over D-Bus,
 * with synchronous calls. Settings go through read_settings; the two D-Bus questions take a
 * connection that connect_session_bus or connect_system_bus made, and accept null for a bus that
 * is not there. Failures come back as values (null, nullopt, MISSING, UNREADABLE, Store::NONE),
 * and each GError is freed where it arises. The define has to stand before the GIO headers,
 * because gsettingsbackend.h refuses to compile without it.
 */
#define G_SETTINGS_ENABLE_BACKEND
#include "check/bus_probe.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gsettingsbackend.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

namespace {
// An answer takes milliseconds; the permission store may first have to be
// started by the bus, as GNOME Shell has it started at its first question.
constexpr int BUS_REPLY_TIMEOUT_MS = 3000;

constexpr const char* STORE_NAME = "org.freedesktop.impl.portal.PermissionStore";
constexpr const char* STORE_PATH = "/org/freedesktop/impl/portal/PermissionStore";
constexpr const char* STORE_INTERFACE = "org.freedesktop.impl.portal.PermissionStore";
// The one remote error that counts as an answer: the store ran and holds no entry. After another
// error the store stays NONE.
constexpr const char* STORE_NOT_FOUND = "org.freedesktop.portal.Error.NotFound";

constexpr const char* LOGIND_NAME = "org.freedesktop.login1";
constexpr const char* LOGIND_PATH = "/org/freedesktop/login1";
constexpr const char* LOGIND_MANAGER = "org.freedesktop.login1.Manager";

// Gives the process-wide shared connection to that bus. The caller holds a reference of its own
// and releases it with g_object_unref.
GDBusConnection* connect_bus(GBusType type) {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(type, nullptr, &error);
    if (bus == nullptr) {
        g_error_free(error);
        return nullptr;
    }
    // A bus that goes away ends nothing but the answers.
    g_dbus_connection_set_exit_on_close(bus, FALSE);
    return bus;
}

// Does nothing on purpose: while it is installed, GLib calls it in place of the default handler
// that prints.
void drop_message(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

// GIO falls back on a backend of its own, which holds only the defaults,
// where no dconf is installed; that backend says so on standard error, which
// is no place for it here.
bool backend_holds_user_settings() {
    // A static local is set once, so the backend is looked at on the first call and the answer
    // holds for the rest of the process.
    static const bool HOLDS = [] {
        // The handler is in place only while the default backend is fetched, so later GLib-GIO
        // messages still reach the terminal.
        const guint handler =
            g_log_set_handler("GLib-GIO", G_LOG_LEVEL_MESSAGE, drop_message, nullptr);
        GSettingsBackend* backend = g_settings_backend_get_default();
        g_log_remove_handler("GLib-GIO", handler);
        // These two backend classes are private to GIO, so they can only be told by their type
        // names.
        const char* type = G_OBJECT_TYPE_NAME(backend);
        const bool holds = std::strcmp(type, "GMemorySettingsBackend") != 0 &&
                           std::strcmp(type, "GNullSettingsBackend") != 0;
        g_object_unref(backend);
        return holds;
    }();
    return HOLDS;
}

// Gives one value for each key, in the order of `keys`, whatever fails on the way; callers rely on
// that to take the front or to count positions.
std::vector<SettingValue> read_settings(const char* schema_id,
                                        const std::vector<std::string>& keys) {
    std::vector<SettingValue> values(keys.size(), SettingValue{Found::MISSING, "", {}});
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    // Looked up by hand, because g_settings_new ends the program when a schema is not installed.
    // TRUE searches the parent sources too.
    GSettingsSchema* schema =
        source != nullptr ? g_settings_schema_source_lookup(source, schema_id, TRUE) : nullptr;
    if (schema == nullptr) return values;
    // Without the user's database a read would give the schema's default as if the user had chosen
    // it, so every value is marked UNREADABLE instead.
    if (!backend_holds_user_settings()) {
        for (SettingValue& value : values) value.found = Found::UNREADABLE;
        g_settings_schema_unref(schema);
        return values;
    }
    // The null path means the one fixed in the schema, so schema_id must not name a relocatable
    // schema: GIO aborts on those.
    GSettings* settings = g_settings_new_full(schema, nullptr, nullptr);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // Asking GSettings for a key its schema lacks ends the program. The skipped key stays
        // MISSING.
        if (!g_settings_schema_has_key(schema, keys[i].c_str())) continue;
        GVariant* value = g_settings_get_value(settings, keys[i].c_str());
        values[i].found = Found::READ;
        // An enum's value also arrives as a string, its nick. A value of some other type is marked
        // READ with text and strings both empty.
        if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING)) {
            values[i].text = g_variant_get_string(value, nullptr);
        } else if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING_ARRAY)) {
            gsize count = 0;
            const gchar** strings = g_variant_get_strv(value, &count);
            values[i].strings.assign(strings, strings + count);
            // Only the array was allocated; its strings belong to `value`, so they are copied
            // before that is released.
            g_free(strings);
        }
        g_variant_unref(value);
    }
    g_object_unref(settings);
    g_settings_schema_unref(schema);
    return values;
}

// Gives nullopt both when the call fails and when the property is not a string.
std::optional<std::string> logind_property(GDBusConnection* system, const char* name) {
    GError* error = nullptr;
    // NO_AUTO_START keeps the bus from starting logind just to be asked; where it does not run,
    // the call fails.
    GVariant* reply = g_dbus_connection_call_sync(
        system, LOGIND_NAME, LOGIND_PATH, "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", LOGIND_MANAGER, name), G_VARIANT_TYPE("(v)"),
        G_DBUS_CALL_FLAGS_NO_AUTO_START, BUS_REPLY_TIMEOUT_MS, nullptr, &error);
    if (reply == nullptr) {
        g_error_free(error);
        return std::nullopt;
    }
    GVariant* value = nullptr;
    // Unpacks the variant inside the reply. `value` is a reference of its own, released apart from
    // the reply.
    g_variant_get(reply, "(v)", &value);
    std::optional<std::string> text;
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING)) {
        text = g_variant_get_string(value, nullptr);
    }
    g_variant_unref(value);
    g_variant_unref(reply);
    return text;
}
}  // namespace

GDBusConnection* connect_session_bus() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat socket_info {};
    // With XDG_RUNTIME_DIR set to /run/user/1000 this wants a socket at /run/user/1000/bus; a
    // plain file of that name does not count.
    const bool runtime_bus = runtime != nullptr && *runtime != '\0' &&
                             stat((std::string(runtime) + "/bus").c_str(), &socket_info) == 0 &&
                             S_ISSOCK(socket_info.st_mode);
    // Without either GIO would start a bus of its own for an X11 display.
    if ((address == nullptr || *address == '\0') && !runtime_bus) return nullptr;
    return connect_bus(G_BUS_TYPE_SESSION);
}

GDBusConnection* connect_system_bus() {
    return connect_bus(G_BUS_TYPE_SYSTEM);
}

SettingValue read_gnome_setting(const char* schema, const char* key) {
    return read_settings(schema, {key}).front();
}

std::vector<SettingValue> read_gnome_session_switches() {
    std::vector<std::string> keys;
    // The names count from 1 and the result from 0: element 0 is switch-to-session-1, element 11
    // is switch-to-session-12.
    for (int n = 1; n <= GNOME_SESSION_SWITCHES; ++n) {
        keys.push_back("switch-to-session-" + std::to_string(n));
    }
    return read_settings("org.gnome.mutter.wayland.keybindings", keys);
}

ShortcutsAnswer ask_gnome_shortcuts_answer(GDBusConnection* session) {
    ShortcutsAnswer answer{false, ShortcutsAnswer::Store::NONE, {}};
    // As GNOME Shell finds a program's entry: installed, and its program on the PATH.
    if (GDesktopAppInfo* entry = g_desktop_app_info_new(TOY_DESKTOP_ID)) {
        answer.toy_installed = true;
        g_object_unref(entry);
    }
    // The desktop entry is found without a bus, so toy_installed is already right when this
    // returns early.
    if (session == nullptr) return answer;
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(
        session, STORE_NAME, STORE_PATH, STORE_INTERFACE, "Lookup",
        g_variant_new("(ss)", PERMISSION_TABLE, PERMISSION_ID), G_VARIANT_TYPE("(a{sas}v)"),
        G_DBUS_CALL_FLAGS_NONE, BUS_REPLY_TIMEOUT_MS, nullptr, &error);
    if (reply == nullptr) {
        // Null for an error raised on this side, such as a timeout; otherwise a new string, freed
        // below.
        gchar* name = g_dbus_error_get_remote_error(error);
        if (name != nullptr && std::strcmp(name, STORE_NOT_FOUND) == 0) {
            answer.store = ShortcutsAnswer::Store::NO_ENTRY;
        }
        g_free(name);
        g_error_free(error);
        return answer;
    }
    answer.store = ShortcutsAnswer::Store::ANSWERED;
    GVariant* permissions = g_variant_get_child_value(reply, 0);
    GVariantIter iter;
    g_variant_iter_init(&iter, permissions);
    const gchar* app = nullptr;
    GVariant* words = nullptr;
    // Each round releases the previous `words`, so the body must not; a break out of the loop
    // would leak it. `app` points into the reply, which outlives the loop.
    while (g_variant_iter_loop(&iter, "{&s@as}", &app, &words)) {
        gsize count = 0;
        const gchar** strings = g_variant_get_strv(words, &count);
        answer.entries[app].assign(strings, strings + count);
        g_free(strings);
    }
    g_variant_unref(permissions);
    g_variant_unref(reply);
    return answer;
}

// All or nothing: the first property without an answer gives nullopt, so a caller never sees keys
// filled in halfway.
std::optional<LogindKeys> ask_logind_keys(GDBusConnection* system) {
    if (system == nullptr) return std::nullopt;
    LogindKeys keys;
    const std::pair<const char*, std::string*> properties[] = {
        {"HandlePowerKey", &keys.power},
        {"HandleSuspendKey", &keys.suspend},
        {"HandleHibernateKey", &keys.hibernate},
    };
    for (const auto& [name, value] : properties) {
        std::optional<std::string> text = logind_property(system, name);
        if (!text) return std::nullopt;
        *value = *text;
    }
    return keys;
}
