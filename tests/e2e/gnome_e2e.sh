#!/usr/bin/env bash
# The toy under GNOME's compositor, headless: mutter alone, and GNOME Shell.
# Keys come through mutter's remote desktop, as the keys of the ordinary "us"
# keymap (lib_gnome.sh). Another window is open, so that the compositor's
# shortcuts have somewhere to take the keyboard; the quit sequence shows
# where it went.
# - mutter, with Xwayland: through Xwayland Alt+Tab takes the keyboard from
#   the toy (the control); started with the session's own environment the
#   toy holds every shortcut, and ??? still ends it with the help.
# - GNOME Shell first asks whether the toy may inhibit its shortcuts, with
#   Allow focused (a small extension of the tests' own says when it is up
#   and what it was answered, gn_watch_questions): Escape there denies it,
#   and Alt+Tab takes the keyboard away; Enter allows it, and the toy holds
#   every shortcut. Super+Escape, GNOME's way to restore them, is a chord a
#   child can hit: the toy's next key takes them back. (The answer is not
#   kept: no vorta.desktop is installed there, so every start asks again.)
#   With two monitors the toy shows a window on each, and holds every
#   shortcut once allowed; through Xwayland too mutter puts each of its
#   windows on its own monitor.
# - vorta-check, in the last GNOME Shell, where the toy is installed with its
#   desktop entry: GNOME's defaults leave the console switch, the power
#   button and the touchpad open, and the question about the shortcuts not
#   yet asked; after the parents' guide's gsettings commands and Allow all four are
#   closed.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
# shellcheck source=lib_wayland.sh
source "$(dirname "$0")/lib_wayland.sh"
# shellcheck source=lib_gnome.sh
source "$(dirname "$0")/lib_gnome.sh"
e2e_init "$@"
wl_init
TOY=$(wl_install_toy)
CHECK=$(wl_install_binary "$(e2e_probe_path VORTA_CHECK)")
T=$E2E_TMP
# vorta-check's ways out that GNOME's settings and its question close.
GNOME_ROUTES=("$E2E_ROUTE_CONSOLE_SWITCH" "$E2E_ROUTE_SHORTCUTS" "$E2E_ROUTE_GNOME_POWER_BUTTON"
    "$E2E_ROUTE_GNOME_TOUCHPAD")
PROMPT="Press any key to continue."

# mutter's own shortcuts in GNOME's settings: to the other window, to the
# next workspace (twice), minimise, close, the window menu, moving the
# window (Escape would end those two).
SHORTCUTS=(chord:alt+Tab chord:super+Page_Down chord:ctrl+alt+Right chord:super+h chord:alt+F4
    chord:alt+space key:Escape chord:alt+F7 key:Escape)

first_page_shown() { [ "$(tail -n 2 "$1" | head -n 1)" = "$PROMPT" ]; }
first_page_not_shown() { ! first_page_shown "$1"; }

# The other window: one that Escape does not end. Once it has the focus,
# OTHER_WINDOW is mutter's name of it.
start_other_window() {
    OTHER_BEFORE=$(gn_newest_window)
    "${WL_SESSION_ENV[@]}" weston-flower </dev/null >"$T/other.out" 2>&1 &
    e2e_track $!
}
other_window_focused() {
    gn_focuses_a_new_window "$OTHER_BEFORE" && OTHER_WINDOW=$(gn_focused_window)
}

# What each thread of the toy waits in, on standard error.
show_toy_threads() {
    local process task
    for process in /proc/[0-9]*; do
        [ "$(readlink "$process/exe" 2>/dev/null)" = "$TOY" ] || continue
        for task in "$process"/task/*; do
            echo "toy thread ${task##*/} $(cat "$task/comm" "$task/wchan" 2>/dev/null | paste -sd' ')" >&2
        done
    done
}

# start_toy output-file [variable=value...]: the toy with its standard input
# a pipe that only the test writes into; E2E_PID. Returns once its window
# has the focus; ends the script when it does not get it.
start_toy() {
    local out=$1 before
    shift
    TOY_MARK=$(gn_log_mark)
    rm -f "$T/input"
    mkfifo "$T/input"
    exec 7<>"$T/input"
    before=$(gn_newest_window)
    wl_spawn_in_session "$out" env "$@" "$TOY" <"$T/input"
    e2e_wait_for 20 gn_focuses_a_new_window "$before" || {
        e2e_fail "the toy's window did not get the focus"
        sed 's/^/toy: /' "$out.err" >&2
        gn_show_focus
        show_toy_threads
        e2e_finish
    }
}

# check_escaped what output-file: after a shortcut that would take the
# keyboard to the other window, mutter gives that window the focus (on a
# busy machine, not at once) and ??? typed then does not reach the toy; ends
# the toy.
other_focused() { [ "$(gn_focused_window)" = "$OTHER_WINDOW" ]; }
check_escaped() {
    if e2e_wait_for 10 other_focused; then
        e2e_pass "$1: the other window gets the focus"
    else
        e2e_fail "$1: the other window ($OTHER_WINDOW) gets the focus"
        gn_show_focus
    fi
    wl_keys text:???
    sleep 1
    e2e_check "$1: ??? does not reach the toy" first_page_not_shown "$2"
    kill -TERM "$E2E_PID"
    e2e_wait_exit "$E2E_PID" 10 >/dev/null
    exec 7>&-
}

# check_held what output-file: ??? after the shortcuts ended the toy's play;
# the help's pause takes a byte, and the toy exits 0 with the whole help.
# When ??? does not end it, where mutter put the focus and what the toy waits
# in say whether the keys went elsewhere or the toy did not take them.
check_held() {
    if e2e_wait_for 30 first_page_shown "$2"; then
        e2e_pass "$1: ??? after them ends the toy"
    else
        e2e_fail "$1: ??? after them ends the toy"
        gn_show_focus
        show_toy_threads
    fi
    wl_check_help_ends "$1" "$E2E_PID" "$2"
}

# switch_away: Alt+Tab. GNOME Shell's switcher needs the keyboard to itself
# and, on a busy machine, now and then cannot take it at once (it says so):
# then Alt+Tab again, up to three times. A chord the shell never saw is
# left alone: that is the toy holding it.
switch_away() {
    local mark
    for _ in 1 2 3; do
        mark=$(gn_log_mark)
        wl_keys chord:alt+Tab
        e2e_wait_for 10 gn_logged_since "$mark" "the switcher" || return 0
        gn_logged_since "$mark" "the switcher could not start" || return 0
        echo "GNOME Shell's switcher could not take the keyboard: Alt+Tab again" >&2
    done
}

# ---- mutter ----
gn_start mutter xwayland
start_other_window
e2e_wait_for 20 other_window_focused || { echo "no other window" >&2 && exit 1; }

start_toy "$T/x11.out" SDL_VIDEODRIVER=x11
wl_keys sleep:500 chord:alt+Tab
check_escaped "mutter: through Xwayland, Alt+Tab takes the keyboard from the toy" "$T/x11.out"

start_toy "$T/mutter.out"
# SDL asks for the inhibition once it has the keyboard focus.
wl_keys sleep:500 "${SHORTCUTS[@]}" sleep:500 text:???
check_held "mutter: the toy holds every shortcut" "$T/mutter.out"
wl_stop_compositor

# ---- GNOME Shell ----
gn_watch_questions
gn_start gnome-shell no-xwayland
start_other_window
if ! gn_leave_overview_for "$OTHER_BEFORE" || ! other_window_focused; then
    echo "GNOME Shell stays in its overview" >&2 && exit 1
fi

# The question comes up once the toy asks (the test's extension says when).
WHAT="GNOME Shell: Escape at the question denies the toy the shortcuts"
start_toy "$T/denied.out"
gn_answer_question "$TOY_MARK" Escape denied "$WHAT"
switch_away
check_escaped "$WHAT" "$T/denied.out"

WHAT="GNOME Shell: after Enter at the question the toy holds every shortcut"
start_toy "$T/allowed.out"
gn_answer_question "$TOY_MARK" Return allowed "$WHAT"
wl_keys sleep:500 "${SHORTCUTS[@]}" sleep:500 text:???
check_held "$WHAT" "$T/allowed.out"

WHAT="GNOME Shell: after Super+Escape the toy takes the shortcuts back"
start_toy "$T/restored.out"
gn_answer_question "$TOY_MARK" Return allowed "$WHAT"
wl_keys sleep:500 chord:super+Escape sleep:1000 "${SHORTCUTS[@]}" sleep:500 text:???
check_held "$WHAT" "$T/restored.out"
wl_stop_compositor

# ---- Two monitors: a window of the toy on each ----
GN_MONITORS=("${E2E_SCREEN_WIDTH}x${E2E_SCREEN_HEIGHT}" 1280x1024)

# Through Xwayland mutter places an X11 window where it asks to be: each
# window fullscreen on its own monitor.
gn_start mutter xwayland
start_other_window
e2e_wait_for 20 other_window_focused || { echo "no other window" >&2 && exit 1; }
start_toy "$T/x11-monitors.out" SDL_VIDEODRIVER=x11
# mutter lays its virtual monitors out side by side in an order of its own.
covers_both() {
    local windows
    windows=$(e2e_toy_windows wl_in_session)
    [ "$windows" = "0 0 ${E2E_SCREEN_WIDTH} ${E2E_SCREEN_HEIGHT},${E2E_SCREEN_WIDTH} 0 1280 1024" ] ||
        [ "$windows" = "0 0 1280 1024,1280 0 ${E2E_SCREEN_WIDTH} ${E2E_SCREEN_HEIGHT}" ]
}
e2e_check "mutter, two monitors, through Xwayland: a window covers each monitor ($(e2e_toy_windows wl_in_session))" \
    e2e_wait_for 10 covers_both
wl_keys sleep:500 text:???
check_held "mutter, two monitors, through Xwayland: the keys reach the toy" "$T/x11-monitors.out"
wl_stop_compositor

# This time the toy is installed with its desktop entry, so that GNOME keeps
# the answer; vorta-check looks at GNOME's defaults first, and again after
# the guide's settings and the answer.
gn_install_menu_entry
gn_start gnome-shell no-xwayland
start_other_window
if ! gn_leave_overview_for "$OTHER_BEFORE" || ! other_window_focused; then
    echo "GNOME Shell stays in its overview" >&2 && exit 1
fi

wl_in_session "$CHECK" >"$T/check-defaults.txt"
status=$?
e2e_check "vorta-check with GNOME's defaults: exit status 1" [ "$status" -eq 1 ]
cat "$T/check-defaults.txt"
for route in "${GNOME_ROUTES[@]}"; do
    e2e_check "vorta-check with GNOME's defaults: OPEN $route" \
        e2e_check_report_says "$T/check-defaults.txt" OPEN "$route"
done
e2e_check "vorta-check with GNOME's defaults: GNOME has not asked about the shortcuts yet" \
    grep -q "GNOME has not asked yet" "$T/check-defaults.txt"
# The guide's commands for GNOME, as a parent types them.
guide_gsettings=$(sed -n '/^gsettings set org.gnome.settings-daemon/,/^done$/p' \
    "$(dirname "$0")/../../docs/before-the-child-plays.md")
e2e_check "the guide's gsettings commands for GNOME run" wl_in_session bash -ec "$guide_gsettings"

before=$(gn_newest_window)
start_toy "$T/monitors.out"
two_windows_shown() { [ "$(gn_windows_shown_since "$before")" -ge 2 ]; }
e2e_check "GNOME Shell, two monitors: the toy shows two windows" e2e_wait_for 10 two_windows_shown
WHAT="GNOME Shell, two monitors: after Enter at the question the toy holds every shortcut"
gn_answer_question "$TOY_MARK" Return allowed "$WHAT"
wl_keys sleep:500 "${SHORTCUTS[@]}" sleep:500 text:???
check_held "$WHAT" "$T/monitors.out"

wl_in_session "$CHECK" >"$T/check-closed.txt"
cat "$T/check-closed.txt"
for route in "${GNOME_ROUTES[@]}"; do
    e2e_check "vorta-check after the guide's settings and Allow: closed $route" \
        e2e_check_report_says "$T/check-closed.txt" closed "$route"
done
wl_stop_compositor

e2e_finish
