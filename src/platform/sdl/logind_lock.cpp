#include "platform/sdl/logind_lock.h"

#include <dbus/dbus.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "platform/decisions/power_keys.h"
#include "platform/sdl/sdl_platform.h"

// systemd-logind hands out its locks as file descriptors: the lock holds
// while one stays open. The call goes through libdbus on a private
// connection to the system bus, which is closed again once the answer is
// in; the descriptor outlives it.

namespace {
constexpr const char* LOGIND_NAME = "org.freedesktop.login1";
constexpr const char* LOGIND_PATH = "/org/freedesktop/login1";
constexpr const char* LOGIND_MANAGER = "org.freedesktop.login1.Manager";
constexpr const char* INHIBIT_METHOD = "Inhibit";
// logind answers at once; polkit's check behind it may take a moment on a
// busy machine. No answer by then counts as a refusal.
constexpr int LOGIND_REPLY_TIMEOUT_MS = 10000;
constexpr const char* REPORT_WHAT = "power keys";

std::atomic<int> held_fd{-1};
std::atomic<bool> stopped{false};

void let_go() {
    const int fd = held_fd.exchange(-1);
    if (fd >= 0) close(fd);
}

// Whichever of the two threads comes second lets a late lock go.
void hold(int fd) {
    held_fd.store(fd);
    if (stopped.load()) let_go();
}

void say_refused(const DBusError& error) {
    static char why[512];
    std::snprintf(why, sizeof why, "logind did not hold them back, so they act as usual (%s: %s)",
                  error.name != nullptr ? error.name : "no error name",
                  error.message != nullptr ? error.message : "no message");
    sdl_report(REPORT_WHAT, why);
}

// The answer is a file descriptor, which libdbus has already duplicated for
// the caller to keep.
void take_answer(DBusMessage* reply) {
    DBusError error;
    dbus_error_init(&error);
    int fd = -1;
    if (dbus_message_get_args(reply, &error, DBUS_TYPE_UNIX_FD, &fd, DBUS_TYPE_INVALID)) {
        hold(fd);
    } else {
        say_refused(error);
        dbus_error_free(&error);
    }
}

void ask_on(DBusConnection* bus) {
    DBusMessage* call =
        dbus_message_new_method_call(LOGIND_NAME, LOGIND_PATH, LOGIND_MANAGER, INHIBIT_METHOD);
    if (call == nullptr) return;
    // A logind that is not running is not started for the toy.
    dbus_message_set_auto_start(call, FALSE);
    const char* what = POWER_KEYS_WHAT;
    const char* who = POWER_KEYS_WHO;
    const char* why = POWER_KEYS_WHY;
    const char* mode = POWER_KEYS_MODE;
    DBusError error;
    dbus_error_init(&error);
    DBusMessage* reply = nullptr;
    if (dbus_message_append_args(call, DBUS_TYPE_STRING, &what, DBUS_TYPE_STRING, &who,
                                 DBUS_TYPE_STRING, &why, DBUS_TYPE_STRING, &mode,
                                 DBUS_TYPE_INVALID)) {
        reply =
            dbus_connection_send_with_reply_and_block(bus, call, LOGIND_REPLY_TIMEOUT_MS, &error);
    }
    dbus_message_unref(call);
    if (reply != nullptr) {
        take_answer(reply);
        dbus_message_unref(reply);
    } else if (dbus_error_is_set(&error)) {
        if (power_keys_refusal(error.name) == PowerKeysRefusal::SAY_IT) say_refused(error);
        dbus_error_free(&error);
    }
}

void* ask_for_lock(void*) {
    DBusError error;
    dbus_error_init(&error);
    // No system bus (a container, a session without systemd): nothing to hold.
    DBusConnection* bus = dbus_bus_get_private(DBUS_BUS_SYSTEM, &error);
    if (bus == nullptr) {
        dbus_error_free(&error);
        return nullptr;
    }
    dbus_connection_set_exit_on_disconnect(bus, FALSE);
    ask_on(bus);
    dbus_connection_close(bus);
    dbus_connection_unref(bus);
    return nullptr;
}
}  // namespace

void logind_lock_start() {
    stopped.store(false);
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return;
    // Never waited for: a program that ends while logind has not answered
    // just ends.
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    pthread_create(&thread, &attributes, ask_for_lock, nullptr);
    pthread_attr_destroy(&attributes);
}

void logind_lock_stop() {
    stopped.store(true);
    let_go();
}
