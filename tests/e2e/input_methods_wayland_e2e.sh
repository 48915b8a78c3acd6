#!/usr/bin/env bash
# An input method switched on natively on Wayland: GNOME Shell, headless,
# with IBus input sources (anthy in hiragana mode, libpinyin) beside the
# plain us layout, the IBus one current, as GNOME's settings put them; GNOME
# Shell starts IBus itself and would hand it the keys of any window that
# asks for text. The toy asks for none: letters, Space and Enter, then ???
# end it with the help, for each engine.
# Usage: input_methods_wayland_e2e.sh <path-to-vorta> <build-dir>
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
# shellcheck source=lib_wayland.sh
source "$(dirname "$0")/lib_wayland.sh"
# shellcheck source=lib_gnome.sh
source "$(dirname "$0")/lib_gnome.sh"
e2e_init "$@"
wl_init
TOY=$(wl_install_toy)
T=$E2E_TMP

GN_SETTINGS=("org.gnome.desktop.input-sources sources [('xkb','us'),('ibus','anthy'),('ibus','libpinyin')]"
    "org.gnome.desktop.input-sources current 1"
    "org.gnome.desktop.input-sources mru-sources [('ibus','anthy'),('xkb','us'),('ibus','libpinyin')]"
    "org.freedesktop.ibus.engine.anthy.common input-mode 0")
gn_start gnome-shell no-xwayland
ibus_runs() { wl_in_session ibus engine >/dev/null 2>&1; }
e2e_check "GNOME Shell starts IBus for its input sources" e2e_wait_for 20 ibus_runs

# source-index engine: the toy started with that input source current.
play() {
    local engine=$2 before
    wl_in_session gsettings set org.gnome.desktop.input-sources current "$1"
    rm -f "$T/input"
    mkfifo "$T/input"
    exec 7<>"$T/input"
    before=$(gn_newest_window)
    wl_spawn_in_session "$T/$engine.out" "$TOY" <"$T/input"
    # GNOME Shell starts in its overview, where a new window gets no focus.
    gn_leave_overview_for "$before" || { e2e_fail "$engine: the toy's window got no focus" && return; }
    wl_keys sleep:1000 key:Return pace:300 text:nihongohanashimasuka key:space key:Return pace:37 \
        sleep:500 text:???
    e2e_check "$engine: ??? after letters, Space and Enter ends the toy" \
        e2e_wait_for 30 e2e_help_page_shown "$T/$engine.out"
    wl_check_help_ends "$engine" "$E2E_PID" "$T/$engine.out"
}

play 1 anthy
play 2 libpinyin
wl_stop_compositor

e2e_finish
