#!/usr/bin/env bash
# Predicates are called through e2e_wait_for and e2e_check.
# shellcheck disable=SC2317
# The toy under mutter, GNOME's compositor (without the shell), headless with
# Xwayland; keys come through mutter's remote desktop, as the keys of the
# ordinary "us" keymap. Another window is open, so that mutter's shortcuts
# have somewhere to take the keyboard. Through Xwayland they do: after
# Alt+Tab the quit sequence reaches the other window, not the toy. Started
# with the session's own environment the toy holds them all, and the quit
# sequence still ends it with the help.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_wayland.sh"
e2e_init "$@"
wl_init
T=$E2E_TMP
PROMPT="Press any key to continue."
"$VORTA" help </dev/null >"$T/help.expected" 2>/dev/null
TOY=$(wl_install_binary "$VORTA")

# mutter's own shortcuts in GNOME's settings: to the other window, to the
# next workspace (twice), minimise, close, the window menu, moving the
# window (Escape would end those two).
SHORTCUTS=(chord:alt+Tab chord:super+Page_Down chord:ctrl+alt+Right chord:super+h chord:alt+F4
    chord:alt+space key:Escape chord:alt+F7 key:Escape)

wl_start_mutter xwayland
before=$(wl_mutter_newest_window)
"${WL_SESSION_ENV[@]}" weston-simple-shm </dev/null >"$T/other.out" 2>&1 &
e2e_track $!
e2e_wait_for 20 wl_mutter_focuses_a_new_window "$before" || {
    echo "the other window did not come" >&2
    exit 1
}

first_page_shown() { [ "$(tail -n 2 "$1" | head -n 1)" = "$PROMPT" ]; }

# start_toy output-file [variable=value...]: the toy with its standard input
# a pipe that only the test writes into; E2E_PID. Returns once its window
# has the focus.
start_toy() {
    local out=$1 before
    shift
    rm -f "$T/input"
    mkfifo "$T/input"
    exec 7<>"$T/input"
    before=$(wl_mutter_newest_window)
    wl_spawn_in_session "$out" env "$@" "$TOY" <"$T/input"
    e2e_wait_for 20 wl_mutter_focuses_a_new_window "$before" || {
        e2e_fail "the toy's window did not get the focus"
        sed 's/^/toy: /' "$out.err" >&2
        e2e_finish
    }
}

first_page_not_shown() { ! first_page_shown "$1"; }

# Through Xwayland mutter's Alt+Tab takes the keyboard away: the control.
start_toy "$T/x11.out" SDL_VIDEODRIVER=x11
pid=$E2E_PID
wl_keys sleep:500 chord:alt+Tab sleep:500 text:??? sleep:1000
e2e_check "through Xwayland, Alt+Tab takes the keyboard from the toy" \
    first_page_not_shown "$T/x11.out"
kill -TERM "$pid"
e2e_wait_exit "$pid" 10 >/dev/null
exec 7>&-

# Natively every shortcut reaches the toy as keys, and ??? ends it.
start_toy "$T/wayland.out"
pid=$E2E_PID
# SDL asks for the inhibition once it has the keyboard focus.
wl_keys sleep:500 "${SHORTCUTS[@]}" sleep:500 text:???
e2e_check "the toy holds mutter's shortcuts: ??? after them ends it" \
    e2e_wait_for 30 first_page_shown "$T/wayland.out"
printf 'k' >&7
e2e_wait_exit "$pid" 10
code=$?
exec 7>&-
e2e_check "the toy exits 0" [ "$code" -eq 0 ]
e2e_check "the toy prints the help" cmp -s "$T/wayland.out" "$T/help.expected"
sed 's/^/toy: /' "$T/wayland.out.err"

wl_stop_compositor
e2e_finish
