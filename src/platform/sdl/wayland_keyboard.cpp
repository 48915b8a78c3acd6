/*
 * Turns the compositor's key events into key presses for the toy and times the repeats of a held
 * key itself. Opening wraps SDL's display so that the registry, the seat and its keyboard deliver
 * on one private queue. Their listeners keep a keymap and a modifier state, through which a press
 * is read before it goes to sdl_input_key_press(). After opening, dispatch runs the listeners and
 * hands on due repeats, and wait sleeps until the socket or the next repeat calls. Both take the
 * time of the clock behind monotonic_us(), and do nothing while closed.
 */
#include "platform/sdl/wayland_keyboard.h"

#include <SDL_syswm.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstring>

#include "platform/sdl/layout_reading.h"
#include "platform/sdl/sdl_clock.h"
#include "platform/sdl/sdl_input.h"

namespace {
// wl_seat 5 releases its keyboard and itself; wl_keyboard 4 tells the
// repeat rate and delay.
constexpr uint32_t SEAT_VERSION = 5;
// What a compositor that says nothing of repeating is taken to want.
constexpr int32_t DEFAULT_REPEAT_RATE_PER_S = 25;
constexpr int32_t DEFAULT_REPEAT_DELAY_MS = 600;
constexpr int64_t US_PER_S = 1000000;
constexpr uint32_t NO_KEY = 0;

wl_display* display = nullptr;  // SDL's
wl_event_queue* queue = nullptr;
// A wrapper of SDL's display: what is made through it lands on our queue, while the display itself
// keeps its own.
wl_display* display_on_queue = nullptr;
wl_registry* registry = nullptr;
wl_seat* seat = nullptr;
wl_keyboard* keyboard = nullptr;
xkb_context* context = nullptr;
xkb_keymap* keymap = nullptr;
// Made from `keymap`; the two are replaced together and stay null until a usable keymap has come.
xkb_state* state = nullptr;

int32_t repeat_rate_per_s = DEFAULT_REPEAT_RATE_PER_S;
int32_t repeat_delay_ms = DEFAULT_REPEAT_DELAY_MS;
xkb_keycode_t repeating_key = NO_KEY;
int64_t next_repeat_us = 0;

void stop_repeating() {
    repeating_key = NO_KEY;
}

void take_keymap(void*, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
        close(fd);
        return;
    }
    // The mapping outlives the descriptor, which is ours to close on every path.
    void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (text == MAP_FAILED) return;
    const char* keymap_text = static_cast<const char*>(text);
    xkb_keymap* fresh =
        xkb_keymap_new_from_buffer(context, keymap_text, strnlen(keymap_text, size),
                                   XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    munmap(text, size);
    xkb_state* fresh_state = fresh != nullptr ? xkb_state_new(fresh) : nullptr;
    // Catches a keymap that did not compile as well as a state that could not be made; the old
    // pair then stays in force.
    if (fresh_state == nullptr) {
        xkb_keymap_unref(fresh);
        return;
    }
    xkb_state_unref(state);
    xkb_keymap_unref(keymap);
    keymap = fresh;
    state = fresh_state;
    // The held keycode may mean something else in the new keymap.
    stop_repeating();
}

void entered(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {}

void left(void*, wl_keyboard*, uint32_t, wl_surface*) {
    // The held key's release may go to another window, so the repeat cannot wait for it.
    stop_repeating();
}

void key(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t evdev_code, uint32_t key_state) {
    if (state == nullptr) return;
    const xkb_keycode_t keycode = evdev_code + XKB_KEYCODE_OF_EVDEV_0;
    if (key_state != WL_KEYBOARD_KEY_STATE_PRESSED) {
        // Only the key that repeats can end its repeat: hold A, press B, let go of A, and B goes
        // on.
        if (keycode == repeating_key) stop_repeating();
        return;
    }
    sdl_input_key_press(read_layout_press(state, keycode), false);
    // A key the keymap marks as not repeating, such as Shift, also ends the repeat of the key held
    // before it.
    if (repeat_rate_per_s > 0 && xkb_keymap_key_repeats(keymap, keycode) != 0) {
        repeating_key = keycode;
        next_repeat_us = monotonic_us() + int64_t{repeat_delay_ms} * 1000;
    } else {
        stop_repeating();
    }
}

// Comes on the same queue just before the key it changes: a press is read
// with exactly the modifiers in force for it.
void modifiers(void*, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched, uint32_t locked,
               uint32_t group) {
    // The two zeros are the depressed and latched groups; the compositor sends one effective
    // group, passed as the locked one.
    if (state != nullptr) xkb_state_update_mask(state, depressed, latched, locked, 0, 0, group);
}

void repeat_info(void*, wl_keyboard*, int32_t rate_per_s, int32_t delay_ms) {
    repeat_rate_per_s = std::max(rate_per_s, 0);
    repeat_delay_ms = std::max(delay_ms, 0);
    // hand_on_repeats() divides by the rate, so no key may stay repeating at rate 0.
    if (repeat_rate_per_s == 0) stop_repeating();
}

const wl_keyboard_listener KEYBOARD_LISTENER = {take_keymap, entered,   left,
                                                key,         modifiers, repeat_info};

void release_keyboard() {
    if (keyboard == nullptr) return;
    // Older versions have no release request; there only our side of the object can be destroyed.
    if (wl_keyboard_get_version(keyboard) >= WL_KEYBOARD_RELEASE_SINCE_VERSION) {
        wl_keyboard_release(keyboard);
    } else {
        wl_keyboard_destroy(keyboard);
    }
    keyboard = nullptr;
    stop_repeating();
}

// Comes again whenever the seat's devices change, so a keyboard already bound is kept and not
// bound twice.
void capabilities(void*, wl_seat* which, uint32_t capability) {
    const bool has_keyboard = (capability & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
    if (has_keyboard && keyboard == nullptr) {
        keyboard = wl_seat_get_keyboard(which);
        wl_keyboard_add_listener(keyboard, &KEYBOARD_LISTENER, nullptr);
    } else if (!has_keyboard) {
        release_keyboard();
    }
}
void seat_name(void*, wl_seat*, const char*) {}
const wl_seat_listener SEAT_LISTENER = {capabilities, seat_name};

void note_global(void*, wl_registry* from, uint32_t name, const char* interface, uint32_t version) {
    // The first seat is the one used. Binding a version above the offered one is a protocol error,
    // hence the smaller of the two.
    if (seat != nullptr || std::strcmp(interface, wl_seat_interface.name) != 0) return;
    seat = static_cast<wl_seat*>(
        wl_registry_bind(from, name, &wl_seat_interface, std::min(version, SEAT_VERSION)));
    wl_seat_add_listener(seat, &SEAT_LISTENER, nullptr);
}
void forget_global(void*, wl_registry*, uint32_t) {}
const wl_registry_listener REGISTRY_LISTENER = {note_global, forget_global};

void hand_on_repeats(int64_t now_us) {
    if (repeating_key == NO_KEY || state == nullptr) return;
    // A toy that was busy (or stopped) catches up, as the keys would have
    // come; the keyboard buffer keeps what it can.
    while (repeating_key != NO_KEY && next_repeat_us <= now_us) {
        // Counts on from the time due, not from now, so a late call keeps the rhythm. At 25 per
        // second the step is 40000 us: due at 100000 and called at 190000, it hands on three
        // presses and leaves 220000.
        next_repeat_us += US_PER_S / repeat_rate_per_s;
        sdl_input_key_press(read_layout_press(state, repeating_key), true);
    }
}
}  // namespace

bool wayland_keyboard_open(SDL_Window* first) {
    wayland_keyboard_close();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(first, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_WAYLAND ||
        info.info.wl.display == nullptr) {
        SDL_SetError("SDL hands out no Wayland display for the window");
        return false;
    }
    display = info.info.wl.display;
    // The keymap comes whole from the compositor, so the environment's default layout names are to
    // have no say.
    context = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
    queue = wl_display_create_queue(display);
    display_on_queue = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    if (context == nullptr || queue == nullptr || display_on_queue == nullptr) {
        SDL_SetError("no Wayland event queue of its own for the keys");
        wayland_keyboard_close();
        return false;
    }
    // Has to precede the registry: a new object inherits the queue of the one it is made from.
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(display_on_queue), queue);
    registry = wl_display_get_registry(display_on_queue);
    wl_registry_add_listener(registry, &REGISTRY_LISTENER, nullptr);
    // The globals, then the seat's capabilities. A seat may have no
    // keyboard yet (one plugged in later, a remote desktop's): it is bound
    // whenever the seat says it has one.
    for (int round = 0; round < 2; ++round) wl_display_roundtrip_queue(display, queue);
    if (seat == nullptr) {
        SDL_SetError("the Wayland compositor offers no seat");
        wayland_keyboard_close();
        return false;
    }
    return true;
}

// Also clears up a half-finished opening. Objects go before the queue they deliver on, and the
// flush sends their release requests.
void wayland_keyboard_close() {
    release_keyboard();
    if (seat != nullptr) {
        if (wl_seat_get_version(seat) >= WL_SEAT_RELEASE_SINCE_VERSION) {
            wl_seat_release(seat);
        } else {
            wl_seat_destroy(seat);
        }
    }
    if (registry != nullptr) wl_registry_destroy(registry);
    if (display_on_queue != nullptr) wl_proxy_wrapper_destroy(display_on_queue);
    if (queue != nullptr) {
        wl_display_flush(display);
        wl_event_queue_destroy(queue);
    }
    xkb_state_unref(state);
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
    seat = nullptr;
    registry = nullptr;
    display_on_queue = nullptr;
    queue = nullptr;
    display = nullptr;
    state = nullptr;
    keymap = nullptr;
    context = nullptr;
    repeat_rate_per_s = DEFAULT_REPEAT_RATE_PER_S;
    repeat_delay_ms = DEFAULT_REPEAT_DELAY_MS;
}

void wayland_keyboard_dispatch(int64_t now_us) {
    if (queue == nullptr) return;
    // Events first: a release that has already been read stops the repeat before another is handed
    // on.
    wl_display_dispatch_queue_pending(display, queue);
    hand_on_repeats(now_us);
}

void wayland_keyboard_wait(int timeout_ms, int64_t now_us) {
    if (queue == nullptr) return;
    if (repeating_key != NO_KEY) {
        // Rounded up, so that the poll does not end just short of the repeat: 1500 us left make 2
        // ms.
        const int64_t until_repeat_ms =
            next_repeat_us <= now_us ? 0 : (next_repeat_us - now_us + 999) / 1000;
        if (timeout_ms < 0 || until_repeat_ms < timeout_ms) {
            timeout_ms = static_cast<int>(until_repeat_ms);
        }
    }
    // Events read already (onto SDL's queue or ours) would not wake the poll.
    if (wl_display_dispatch_queue_pending(display, queue) > 0) return;
    // Fails while the display's default queue has events to dispatch, so there is no reason to
    // sleep. Once it succeeds, a read or a cancel must follow.
    if (wl_display_prepare_read(display) != 0) return;
    // An unsent request would leave us waiting for an answer that cannot come.
    wl_display_flush(display);
    pollfd socket = {wl_display_get_fd(display), POLLIN, 0};
    if (poll(&socket, 1, timeout_ms) > 0) {
        // Only sorts the events onto their queues; our listeners run at the next dispatch.
        wl_display_read_events(display);
    } else {
        wl_display_cancel_read(display);
    }
}
