#pragma once
#include <xkbcommon/xkbcommon.h>

#include "platform/pc/layout_keys.h"

// One key press read off the user's keyboard layout with xkbcommon: `state`
// holds the modifiers and group in force for this very press, `keycode` is
// the press's xkb keycode (the Linux input code plus 8).
LayoutKeyPress read_layout_press(xkb_state* state, xkb_keycode_t keycode);

// What X and Wayland number their keys from: xkb keycodes are Linux input
// codes plus 8.
inline constexpr xkb_keycode_t XKB_KEYCODE_OF_EVDEV_0 = 8;
