// Key sequences for the probes that type into a compositor (the virtual
// keyboard of wlroots compositors, mutter's remote desktop), written as steps
// and turned into presses and releases of the evdev "us" keymap:
//
//   text:ab???          types the characters (Shift where the keymap needs it)
//   key:Escape          presses and releases one key, by its keysym name
//   chord:super+Return  holds the modifiers (super, alt, ctrl, shift) around a key
//   hold:9:1500         holds a key down for 1500 ms, by its keysym name
//   sleep:300           waits 300 ms
//   pace:8              from here on 8 ms from one key's press to the next (37 unless set)
#pragma once

#include <xkbcommon/xkbcommon.h>

#include <cstdint>
#include <string>
#include <vector>

struct KeyEvent {
    bool is_pause;
    xkb_keycode_t keycode;  // an xkb key code (the evdev code plus 8), when not a pause
    bool pressed;
    int pause_ms;  // when a pause
};

struct KeySteps {
    xkb_context* context = nullptr;
    xkb_keymap* keymap = nullptr;
    int hold_ms = 0;     // from a key's press to its release
    int between_ms = 0;  // from a key's release to the next press
};

constexpr int EVDEV_KEYCODE_OFFSET = 8;
// The key states of wl_keyboard, which Wayland's virtual keyboards and KWin's
// fake input take too.
constexpr uint32_t WAYLAND_KEY_RELEASED = 0;
constexpr uint32_t WAYLAND_KEY_PRESSED = 1;
// A new keyboard on the seat (a virtual one, a remote desktop's, KWin's fake
// input): clients react to it (a new keymap, a shortcut inhibitor) before the
// first key, which waits this long.
constexpr int KEY_STEPS_LEAD_IN_MS = 250;

// Compiles the keymap; false when it cannot.
bool key_steps_open(KeySteps& steps);
void key_steps_close(KeySteps& steps);

// Adds the events of one step; false when the step cannot be typed.
bool key_steps_add(KeySteps& steps, std::vector<KeyEvent>& events, const std::string& step);

// Types sequences from standard input, one step a line, each ended by an
// empty line, until the input ends or says "end": after each, "done" on
// standard output ("bad step", with nothing of it typed, when a step cannot
// be typed). `type` sends a sequence and returns once the compositor has it;
// false from it ends the input with false.
using KeyTyper = bool (*)(const std::vector<KeyEvent>& events, void* context);
bool key_steps_serve(KeySteps& steps, KeyTyper type, void* context);

void key_steps_pause(int ms);
