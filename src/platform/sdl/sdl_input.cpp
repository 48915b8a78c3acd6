#include <cstddef>

#include "platform/dos_keys.h"
#include "platform/key_buffer.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_face.h"
#include "platform/sdl/sdl_testing.h"

// SDL reports one key press as a key-down event and, when the press types a
// character, a text input event right behind it (both come from the same
// window system event, so the text is already queued when the key-down is
// taken). Characters come from the text, so the user's keyboard layout counts;
// everything else comes from the key-down. Each press gives its codes once.

namespace {
KeyBuffer key_buffer;

// A character key whose key-down arrived without its text: a dead key, or an
// input method that sends the text later. Text arriving before the next
// key-down belongs to it.
int usage_awaiting_text = 0;

void put_press(DosKeyPress press) {
    (void)key_buffer_put(key_buffer, press);
}

// Every character of `text` is a press of its own; the first was typed by the
// key at `usage` (0 when none is known).
void put_text(const char* text, int usage) {
    std::size_t position = 0;
    uint32_t code_point = 0;
    while (next_utf8_code_point(text, &position, &code_point)) {
        put_press(dos_key_for_character(code_point, usage));
        usage = 0;
    }
}

// Takes the text input event at the head of the queue, if that is what the
// head holds.
bool take_following_text(SDL_Event& text) {
    SDL_Event next;
    if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) != 1) return false;
    if (next.type != SDL_TEXTINPUT) return false;
    return SDL_PeepEvents(&text, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT) == 1;
}

void handle_key_down(const SDL_KeyboardEvent& key) {
    if (key.repeat == 0) sdl_video_key_pressed();
    sdl_audio_key_pressed();
    usage_awaiting_text = 0;
    const int usage = key.keysym.scancode;
    if (is_modifier_key(usage)) return;

    SDL_Event text;
    const bool has_text = take_following_text(text);
    const uint16_t held = key.keysym.mod;
    // AltGr (right Alt on most layouts) is how many layouts type @, { or the
    // euro sign: when it typed a character, that character is the key.
    if (has_text && (held & (KMOD_RALT | KMOD_MODE)) != 0) {
        put_text(text.text.text, usage);
        return;
    }

    const bool is_character_keycode = (key.keysym.sym & SDLK_SCANCODE_MASK) == 0;
    const uint32_t key_character = is_character_keycode ? static_cast<uint32_t>(key.keysym.sym) : 0;
    unsigned modifiers = 0;
    if ((held & KMOD_SHIFT) != 0) modifiers |= KEY_MOD_SHIFT;
    if ((held & KMOD_CTRL) != 0) modifiers |= KEY_MOD_CTRL;
    if ((held & KMOD_ALT) != 0) modifiers |= KEY_MOD_ALT;

    // Ctrl+C and Ctrl+Break would interrupt a DOS program; here they are
    // swallowed whole, their text too.
    if (is_interrupt_key(usage, key_character, modifiers)) return;

    if ((modifiers & (KEY_MOD_CTRL | KEY_MOD_ALT)) != 0) {
        const DosKeyPress press = dos_key_for_key_down(usage, key_character, modifiers);
        // Where the PC has no code for the combination, the character typed
        // still answers, so that no key is dead.
        if (press.length != 0) {
            put_press(press);
        } else if (has_text) {
            put_text(text.text.text, usage);
        }
        return;
    }
    if (has_text) {
        put_text(text.text.text, usage);
        return;
    }
    const DosKeyPress press = dos_key_for_key_down(usage, key_character, modifiers);
    if (press.length != 0) {
        put_press(press);
    } else {
        usage_awaiting_text = usage;
    }
}
}  // namespace

void sdl_input_handle_event(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
            handle_key_down(event.key);
            break;
        case SDL_TEXTINPUT:
            // Text that no key-down just before it claimed: a character the
            // window system has no key for, or one an input method composed.
            sdl_audio_key_pressed();
            put_text(event.text.text, usage_awaiting_text);
            usage_awaiting_text = 0;
            break;
        case SDL_WINDOWEVENT:
            sdl_video_window_event(event.window);
            break;
        case SDL_DISPLAYEVENT:
            sdl_video_display_event(event.display);
            break;
        default:
            // Close requests (SDL_QUIT, the window's close button) are ignored:
            // the only way out is the quit sequence.
            break;
    }
}

void sdl_input_pump() {
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
        sdl_input_handle_event(event);
    }
}

bool sdl_input_take_key(int16_t& code) {
    return key_buffer_take(key_buffer, code);
}

void sdl_input_reset() {
    key_buffer_clear(key_buffer);
    usage_awaiting_text = 0;
}
