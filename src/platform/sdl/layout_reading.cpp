#include "platform/sdl/layout_reading.h"

// What xkbcommon says of one press, in the words layout_keys decides with.

namespace {
bool is_active(xkb_state* state, const char* modifier) {
    return xkb_state_mod_name_is_active(state, modifier, XKB_STATE_MODS_EFFECTIVE) > 0;
}

// A mask of the named modifier, 0 where the keymap has none of that name.
xkb_mod_mask_t mask_of(xkb_keymap* keymap, const char* modifier) {
    const xkb_mod_index_t index = xkb_keymap_mod_get_index(keymap, modifier);
    return index == XKB_MOD_INVALID ? 0 : xkb_mod_mask_t{1} << index;
}

uint32_t first_level_character(xkb_state* state, xkb_keycode_t keycode) {
    xkb_keymap* keymap = xkb_state_get_keymap(state);
    const xkb_layout_index_t layout = xkb_state_key_get_layout(state, keycode);
    if (layout == XKB_LAYOUT_INVALID) return 0;
    const xkb_keysym_t* keysyms = nullptr;
    if (xkb_keymap_key_get_syms_by_level(keymap, keycode, layout, 0, &keysyms) < 1) return 0;
    return xkb_keysym_to_utf32(keysyms[0]);
}
}  // namespace

LayoutKeyPress read_layout_press(xkb_state* state, xkb_keycode_t keycode) {
    xkb_keymap* keymap = xkb_state_get_keymap(state);
    LayoutKeyPress press{};
    press.usage = usage_from_evdev_code(static_cast<int>(keycode - XKB_KEYCODE_OF_EVDEV_0));
    // The keysym, not the character xkbcommon would give: that one applies
    // Ctrl (Ctrl+C as the byte 3), and the PC's Ctrl codes come from its own
    // table.
    press.keysym = xkb_state_key_get_one_sym(state, keycode);
    press.character = xkb_keysym_to_utf32(press.keysym);
    press.base_character = first_level_character(state, keycode);
    if (is_active(state, XKB_MOD_NAME_SHIFT)) press.modifiers |= KEY_MOD_SHIFT;
    if (is_active(state, XKB_MOD_NAME_CTRL)) press.modifiers |= KEY_MOD_CTRL;
    if (is_active(state, XKB_MOD_NAME_ALT)) press.modifiers |= KEY_MOD_ALT;
    // The modifiers that chose this keysym's level, as a person would count
    // them (GTK's way: only those without which the level would differ).
    const xkb_mod_mask_t ordinary =
        mask_of(keymap, XKB_MOD_NAME_SHIFT) | mask_of(keymap, XKB_MOD_NAME_CAPS) |
        mask_of(keymap, XKB_MOD_NAME_NUM) | mask_of(keymap, XKB_MOD_NAME_CTRL) |
        mask_of(keymap, XKB_MOD_NAME_ALT);
    const xkb_mod_mask_t chosen_by =
        xkb_state_key_get_consumed_mods2(state, keycode, XKB_CONSUMED_MODE_GTK);
    press.typed_with_altgr = (chosen_by & ~ordinary) != 0;
    return press;
}
