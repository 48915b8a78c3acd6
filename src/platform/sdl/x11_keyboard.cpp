#include "platform/sdl/x11_keyboard.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-x11.h>
// xcb's XKB header names a field `explicit`, which C++ keeps for itself.
#define explicit explicit_components
#include <xcb/xkb.h>
#undef explicit

#include <array>
#include <cerrno>
#include <cstdlib>

#include "platform/decisions/display_loss.h"
#include "platform/decisions/keyboard_grab.h"
#include "platform/decisions/monitor_plan.h"
#include "platform/sdl/display_connection.h"
#include "platform/sdl/layout_reading.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/sdl/x11_monitor_watch.h"

namespace {
// The core state of a key event: the modifiers in the low byte and, for a
// client that uses XKB, the keyboard group in bits 13 and 14.
constexpr uint16_t CORE_MODIFIER_BITS = 0xFF;
constexpr int CORE_GROUP_SHIFT = 13;
constexpr uint16_t CORE_GROUP_BITS = 0x3;

constexpr uint16_t XKB_EVENTS =
    XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY;
constexpr uint16_t XKB_MAP_PARTS =
    XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS | XCB_XKB_MAP_PART_MODIFIER_MAP |
    XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS | XCB_XKB_MAP_PART_KEY_ACTIONS |
    XCB_XKB_MAP_PART_VIRTUAL_MODS | XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;

constexpr uint32_t WINDOW_EVENTS =
    XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_FOCUS_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;

xcb_connection_t* connection = nullptr;
Display* sdl_display = nullptr;  // SDL's own connection, waited on beside ours
uint8_t xkb_event_base = 0;
int32_t keyboard_device = -1;
xkb_context* context = nullptr;
xkb_keymap* keymap = nullptr;
xkb_state* state = nullptr;

std::array<xcb_window_t, MAX_TOY_WINDOWS> windows{};
int window_count = 0;
KeyboardGrab grab{};
xcb_window_t grab_window = XCB_NONE;

xcb_window_t x11_window_of(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return XCB_NONE;
    }
    return static_cast<xcb_window_t>(info.info.x11.window);
}

// The server's keymap now; the old one is kept if the new cannot be read.
bool read_keymap() {
    xkb_keymap* fresh = xkb_x11_keymap_new_from_device(context, connection, keyboard_device,
                                                       XKB_KEYMAP_COMPILE_NO_FLAGS);
    xkb_state* fresh_state = fresh != nullptr ? xkb_state_new(fresh) : nullptr;
    if (fresh_state == nullptr) {
        xkb_keymap_unref(fresh);
        return false;
    }
    xkb_state_unref(state);
    xkb_keymap_unref(keymap);
    keymap = fresh;
    state = fresh_state;
    return true;
}

void say(GrabNews news) {
    if (news == GrabNews::HELD_BY_ANOTHER) {
        sdl_report("keyboard", "another program holds the keyboard; trying again");
    } else if (news == GrabNews::HELD) {
        sdl_report("keyboard", "held");
    }
}

GrabAnswer grab_on(xcb_window_t window) {
    xcb_grab_keyboard_reply_t* reply =
        xcb_grab_keyboard_reply(connection,
                                xcb_grab_keyboard(connection, 0, window, XCB_CURRENT_TIME,
                                                  XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                nullptr);
    const uint8_t status =
        reply != nullptr ? reply->status : static_cast<uint8_t>(XCB_GRAB_STATUS_NOT_VIEWABLE);
    std::free(reply);
    if (status == XCB_GRAB_STATUS_SUCCESS) return GrabAnswer::HELD;
    if (status == XCB_GRAB_STATUS_ALREADY_GRABBED || status == XCB_GRAB_STATUS_FROZEN) {
        return GrabAnswer::HELD_BY_ANOTHER;
    }
    return GrabAnswer::WINDOW_NOT_SHOWN_YET;
}

// Every key is reported to the window that holds the grab, whichever of the
// toy's windows has the focus; one that is not shown cannot hold it.
void try_grab(int64_t now_us) {
    GrabAnswer answer = GrabAnswer::WINDOW_NOT_SHOWN_YET;
    for (int i = 0; i < window_count && answer == GrabAnswer::WINDOW_NOT_SHOWN_YET; ++i) {
        answer = grab_on(windows[i]);
        if (answer == GrabAnswer::HELD) grab_window = windows[i];
    }
    say(keyboard_grab_tried(grab, answer, now_us));
}

void lose_grab_of(xcb_window_t window, int64_t now_us) {
    if (!grab.held || window != grab_window) return;
    grab_window = XCB_NONE;
    keyboard_grab_lost(grab, now_us);
}

void handle_xkb_event(const xcb_generic_event_t* event) {
    // Every XKB event starts with its own type after the response type.
    const auto* any = reinterpret_cast<const xcb_xkb_map_notify_event_t*>(event);
    if (any->deviceID != keyboard_device) return;
    if (any->xkbType == XCB_XKB_NEW_KEYBOARD_NOTIFY || any->xkbType == XCB_XKB_MAP_NOTIFY) {
        read_keymap();
    }
}

void handle_event(const xcb_generic_event_t* event, int64_t now_us) {
    if (x11_monitor_watch_event(event)) return;
    const uint8_t type = event->response_type & ~0x80;
    if (type == xkb_event_base) {
        handle_xkb_event(event);
        return;
    }
    switch (type) {
        case XCB_KEY_PRESS: {
            const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
            xkb_state_update_mask(state, key->state & CORE_MODIFIER_BITS, 0, 0, 0, 0,
                                  (key->state >> CORE_GROUP_SHIFT) & CORE_GROUP_BITS);
            sdl_input_key_press(read_layout_press(state, key->detail), false);
            break;
        }
        case XCB_FOCUS_OUT: {
            // The grab's own end: the server broke it, or its window went.
            const auto* focus = reinterpret_cast<const xcb_focus_out_event_t*>(event);
            if (focus->mode == XCB_NOTIFY_MODE_UNGRAB) lose_grab_of(focus->event, now_us);
            break;
        }
        case XCB_UNMAP_NOTIFY:
            lose_grab_of(reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->window, now_us);
            break;
        default:
            break;
    }
}

void select_events_of(xcb_window_t window) {
    const uint32_t mask = WINDOW_EVENTS;
    xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &mask);
}
}  // namespace

bool x11_keyboard_open(SDL_Window* first) {
    x11_keyboard_close();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(first, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        SDL_SetError("SDL hands out no X11 display for the window");
        return false;
    }
    sdl_display = info.info.x11.display;
    connection = xcb_connect(DisplayString(sdl_display), nullptr);
    if (xcb_connection_has_error(connection) != 0) {
        SDL_SetError("no connection of its own to the X server for the keys");
        x11_keyboard_close();
        return false;
    }
    context = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
    if (context == nullptr ||
        xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION,
                                    XKB_X11_MIN_MINOR_XKB_VERSION,
                                    XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr,
                                    &xkb_event_base, nullptr) == 0 ||
        (keyboard_device = xkb_x11_get_core_keyboard_device_id(connection)) < 0 || !read_keymap()) {
        SDL_SetError("the X server offers no keyboard map (XKB)");
        x11_keyboard_close();
        return false;
    }
    // Told when the keymap changes: each press is read with the map in force
    // when it was made.
    xcb_xkb_select_events_details_t details{};
    details.affectNewKeyboard = XCB_XKB_NKN_DETAIL_KEYCODES;
    details.newKeyboardDetails = XCB_XKB_NKN_DETAIL_KEYCODES;
    xcb_xkb_select_events_aux(connection, static_cast<xcb_xkb_device_spec_t>(keyboard_device),
                              XKB_EVENTS, 0, 0, XKB_MAP_PARTS, XKB_MAP_PARTS, &details);
    keyboard_grab_reset(grab);
    // The monitors' changes come on this connection too, waking its waits.
    x11_monitor_watch_start(connection);
    x11_keyboard_window_added(first);
    return true;
}

void x11_keyboard_close() {
    x11_monitor_watch_stop();
    if (connection != nullptr) {
        if (grab.held) xcb_ungrab_keyboard(connection, XCB_CURRENT_TIME);
        xcb_disconnect(connection);
    }
    connection = nullptr;
    sdl_display = nullptr;
    xkb_state_unref(state);
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
    state = nullptr;
    keymap = nullptr;
    context = nullptr;
    window_count = 0;
    grab_window = XCB_NONE;
    keyboard_grab_reset(grab);
}

void x11_keyboard_window_added(SDL_Window* window) {
    const xcb_window_t id = x11_window_of(window);
    if (connection == nullptr || id == XCB_NONE || window_count == MAX_TOY_WINDOWS) return;
    windows[window_count++] = id;
    select_events_of(id);
    xcb_flush(connection);
}

void x11_keyboard_window_removed(SDL_Window* window) {
    const xcb_window_t id = x11_window_of(window);
    if (connection == nullptr || id == XCB_NONE) return;
    for (int i = 0; i < window_count; ++i) {
        if (windows[i] != id) continue;
        windows[i] = windows[--window_count];
        break;
    }
    // Its grab goes with the window.
    lose_grab_of(id, 0);
}

void x11_keyboard_dispatch(int64_t now_us) {
    if (connection == nullptr) return;
    if (keyboard_grab_due(grab, now_us)) try_grab(now_us);
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
        handle_event(event, now_us);
        std::free(event);
    }
    // The server gone: SDL's connection ends the toy at its next read, saying
    // so; this one says it should ours find out first.
    if (xcb_connection_has_error(connection) != 0)
        display_connection_broken(DisplayKind::X11, EPIPE);
}

void x11_keyboard_wait(int timeout_ms, int64_t now_us) {
    if (connection == nullptr) return;
    const int64_t wake_at_us = keyboard_grab_wake_at_us(grab);
    if (wake_at_us != KEYBOARD_GRAB_NO_WAKE_US) {
        const int64_t until_try_ms = wake_at_us <= now_us ? 0 : (wake_at_us - now_us + 999) / 1000;
        if (timeout_ms < 0 || until_try_ms < timeout_ms)
            timeout_ms = static_cast<int>(until_try_ms);
    }
    // Events SDL's Xlib has already read would not wake the poll.
    if (XPending(sdl_display) > 0) return;
    xcb_flush(connection);
    pollfd sockets[2] = {{ConnectionNumber(sdl_display), POLLIN, 0},
                         {xcb_get_file_descriptor(connection), POLLIN, 0}};
    poll(sockets, 2, timeout_ms);
}

// For builds with AddressSanitizer and its strict string checks (as the
// tests run it): libxkbcommon-x11 copies the names of the server's keymap out
// of xcb's replies with strndup at their exact lengths, and a name last in
// its reply has no ending zero; the strict checks read on to one. Neither
// library is at fault.
// The sanitizer runtime looks this reserved name up.
extern "C" const char* __asan_default_suppressions() {  // NOLINT(bugprone-reserved-identifier)
    return "interceptor_via_lib:libxkbcommon-x11.so\n";
}
