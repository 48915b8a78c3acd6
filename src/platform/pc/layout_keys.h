#pragma once
#include <cstdint>

#include "platform/pc/dos_keys.h"

// A key press as the user's keyboard layout reads it (the keysym and the
// character xkbcommon finds for it, with the modifiers and group of that very
// press), turned into the codes a DOS program reads. Every press answers at
// once: a dead key gives the accent it stands for and composes nothing, and
// the Compose key and the mode keys of Japanese and Korean keyboards give 0
// and a scan code, since the toy is not a text editor and no key may stay
// silent.
//
// Pure: the keyboard's shell (X11 or Wayland) reads the layout, this decides.

struct LayoutKeyPress {
    int usage;                // the key's position as a USB HID usage; 0 when unknown
    uint32_t keysym;          // what the layout gives this press (an X keysym), 0 for none
    uint32_t character;       // the keysym's character, 0 for none
    uint32_t base_character;  // the character on the key's first level in the press's group
    unsigned modifiers;       // KEY_MOD_SHIFT, KEY_MOD_CTRL, KEY_MOD_ALT held during the press
    // The keysym comes from a level that AltGr chose (or the layout's group
    // shift: a modifier beyond Shift, Caps Lock, Num Lock, Ctrl and Alt).
    bool typed_with_altgr;
};

// The codes of one press.
DosKeyPress dos_key_for_layout_press(const LayoutKeyPress& press);

// The USB HID usage of the key with Linux input code `evdev_code` (an X or
// xkbcommon keycode less 8); 0 for keys a PC keyboard does not have.
int usage_from_evdev_code(int evdev_code);

// The character a dead key stands for when it is typed on its own (the
// spacing form of its accent); 0 for a keysym that is not a dead key, or a
// dead key without one.
uint32_t dead_key_character(uint32_t keysym);
