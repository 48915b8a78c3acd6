#!/usr/bin/env bash
# The toy on several monitors, in headless sway with two outputs side by side
# (HEADLESS-1 at the test's size at 0,0, HEADLESS-2 1280x1024 to its right).
# Natively the toy has a window fullscreen on each output, each showing the
# very picture the toy shows under X11 on a screen of that size; its first
# keys reach it whichever output had the focus when it started (a parent's
# window there included); a mouse (a virtual pointer, ordinary relative
# motion) moved across every output finds only the toy, and keys and the
# session's bindings stay the toy's; an output added while it runs gets its
# window. Through Xwayland sway puts every X11 window on the focused output,
# so there the toy keeps to one window, on that output, and works as on one.
# Last, under X11 an X server whose one output is split into two RandR
# monitors (SDL sees one display there) gets a window on each monitor, and
# the toy follows the monitors as they change while it runs: the split
# undone leaves one window on the whole output, a split made anew a window
# exactly on each part again, each within a second.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
# shellcheck source=lib_wayland.sh
source "$(dirname "$0")/lib_wayland.sh"
e2e_init "$@"
wl_init
T=$E2E_TMP
"$VORTA" help </dev/null >"$T/help.expected" 2>/dev/null
TOY=$(wl_install_binary "$VORTA")
POINTER=$(e2e_probe_path VORTA_VIRTUAL_POINTER) || exit 2
POINTER=$(wl_install_binary "$POINTER")

# What each output must show: the toy under X11 at the output's size.
e2e_x11_pictures "$T/HEADLESS-1"
e2e_x11_pictures "$T/HEADLESS-2" 1280 1024

wl_shortcuts
WL_HEADLESS_OUTPUTS=2
SWAY_CONFIG="$WL_SHORTCUTS_CONFIG
output HEADLESS-2 resolution 1280x1024 position $E2E_SCREEN_WIDTH 0
output HEADLESS-3 resolution ${E2E_SCREEN_WIDTH}x${E2E_SCREEN_HEIGHT} position $((E2E_SCREEN_WIDTH + 1280)) 0"

# output_shows output picture: the output shows prefix.picture.rgb of its
# name, pixel for pixel.
output_shows() { wl_shot "$T/$1.shot.rgb" "$1" && cmp -s "$T/$1.shot.rgb" "$T/$1.$2.rgb"; }

# check_outputs what picture seconds output...: polls each output until it
# shows the picture.
check_outputs() {
    local what=$1 picture=$2 seconds=$3 output
    shift 3
    for output in "$@"; do
        e2e_check "$what: $output shows the $picture picture of its size, pixel for pixel" \
            e2e_wait_for "$seconds" output_shows "$output" "$picture"
    done
}

outputs_showing_are() { [ "$(wl_outputs_showing "$TOY_PID")" = "$1" ]; }

# start_toy what [variable=value...]: the toy with its standard input a pipe
# only the test writes into; TOY_PID, TOY_OUT.
start_toy() {
    local what=$1
    shift
    rm -f "$T/input"
    mkfifo "$T/input"
    exec 7<>"$T/input"
    TOY_OUT=$T/$what.out
    wl_spawn_in_session "$TOY_OUT" env "$@" "$TOY" <"$T/input"
    TOY_PID=$E2E_PID
}

# end_toy what: ??? from the keyboard closes every window, a key in the
# terminal ends the help.
end_toy() {
    local what=$1
    wl_keys text:???
    toy_has_no_window() { [ -z "$(wl_windows "$TOY_PID")" ]; }
    e2e_check "$what: the quit sequence closes every window" e2e_wait_for 30 toy_has_no_window
    e2e_end_with_help "$what" "$TOY_PID" "$TOY_OUT" "$T/help.expected"
    [ -s "$TOY_OUT.err" ] && sed "s/^/$what: toy: /" "$TOY_OUT.err"
}

# ---- The mouse: a virtual pointer for the session, moved from the test ----

POINTER_PID=""
start_pointer() {
    rm -f "$T/pointer.in" "$T/pointer.out"
    mkfifo "$T/pointer.in" "$T/pointer.out"
    exec {POINTER_IN}<>"$T/pointer.in" {POINTER_OUT}<>"$T/pointer.out"
    "${WL_SESSION_ENV[@]}" "$POINTER" <"$T/pointer.in" >"$T/pointer.out" \
        2>"$E2E_TMP/pointer.err" &
    POINTER_PID=$!
    e2e_track "$POINTER_PID"
}

# move_pointer dx,dy: returns once sway has the motion.
move_pointer() {
    local reply=""
    echo "$1" >&"$POINTER_IN"
    read -r -t 30 reply <&"$POINTER_OUT"
    [ "$reply" = "done" ] || { echo "the pointer did not move: ${reply:-no answer}" >&2 && return 1; }
}

stop_pointer() {
    exec {POINTER_IN}>&- {POINTER_OUT}<&-
    e2e_wait_exit "$POINTER_PID" 10 >/dev/null
}

focus_is_on() { [ "$(wl_focused_output)" = "$1" ] && wl_window_is_in_front "$TOY_PID"; }

# ---- Natively, started with the first output focused ----

wl_start_sway no-xwayland "$SWAY_CONFIG"
start_toy native
if ! e2e_wait_for 20 outputs_showing_are "HEADLESS-1 HEADLESS-2"; then
    e2e_fail "native: no fullscreen window on both outputs: $(wl_windows "$TOY_PID" | paste -sd' ' -)"
    sed 's/^/toy: /' "$TOY_OUT.err" >&2
    e2e_finish
fi
e2e_pass "native: a fullscreen window on each output"
e2e_check "native: one of them has the focus" e2e_wait_for 10 wl_window_is_in_front "$TOY_PID"
check_outputs native startup 10 HEADLESS-1 HEADLESS-2
wl_keys key:Return text:31
check_outputs "native, keys" keys 15 HEADLESS-1 HEADLESS-2
wl_hold_round "$TOY_PID" "native: every binding stays with the toy" "${WL_SHORTCUT_CHORDS[@]}"

# An output added: the new one is as large as the first, and both show the
# same pixels. (Done before the mouse comes: in headless sway, an output made
# beside the pointer leaves the first output's picture as it was, for every
# client.)
wl_swaymsg create_output >/dev/null
e2e_check "native: an output added while the toy runs gets its window" \
    e2e_wait_for 10 outputs_showing_are "HEADLESS-1 HEADLESS-2 HEADLESS-3"
wl_keys text:31
shows_what_the_first_shows() {
    wl_shot "$T/HEADLESS-1.shot.rgb" HEADLESS-1 && wl_shot "$T/HEADLESS-3.shot.rgb" HEADLESS-3 &&
        ! e2e_is_black "$T/HEADLESS-1.shot.rgb" &&
        cmp -s "$T/HEADLESS-1.shot.rgb" "$T/HEADLESS-3.shot.rgb"
}
e2e_check "native: the new output shows the keys typed since, as the first does" \
    e2e_wait_for 15 shows_what_the_first_shows
wl_hold_round "$TOY_PID" "native, with three outputs: every binding stays with the toy" \
    "${WL_SHORTCUT_CHORDS[@]}"

start_pointer
# Across all three, back onto the second, down and up it (it is the tallest),
# back onto the first: the pointer keeps to the outputs, stopping at their
# edges.
for step in "4000,0 HEADLESS-3" "-1500,0 HEADLESS-2" "0,2000 HEADLESS-2" "0,-2000 HEADLESS-2" \
    "-4000,0 HEADLESS-1"; do
    read -r motion output <<<"$step"
    move_pointer "$motion"
    e2e_check "native, the mouse moved $motion: the toy has the focus on $output" \
        e2e_wait_for 5 focus_is_on "$output"
    wl_hold_round "$TOY_PID" "native, the mouse moved $motion: every binding stays with the toy" \
        "${WL_SHORTCUT_CHORDS[@]}"
done
# A key typed over the second output reaches the toy: Enter clears every
# output (the pointer, hidden over the toy, is not in the copies).
move_pointer 1500,0
wl_keys key:Return
output_is_black() { wl_shot "$T/$1.shot.rgb" "$1" && e2e_is_black "$T/$1.shot.rgb"; }
for output in HEADLESS-1 HEADLESS-2 HEADLESS-3; do
    e2e_check "native, Enter with the mouse on HEADLESS-2: $output is cleared" \
        e2e_wait_for 15 output_is_black "$output"
done

end_toy native
stop_pointer
wl_stop_compositor

# ---- Natively, started with the second output focused and a parent's window there ----

wl_start_sway no-xwayland "$SWAY_CONFIG"
wl_swaymsg focus output HEADLESS-2 >/dev/null
parent_is_in_front() {
    wl_swaymsg -t get_tree | jq -e 'any(.. | objects; .focused? and .pid? and .app_id != "vorta")' \
        >/dev/null
}
"${WL_SESSION_ENV[@]}" weston-flower </dev/null >"$T/parent.out" 2>&1 &
e2e_track $!
e2e_check "second output focused: the parent's window has the focus there" \
    e2e_wait_for 10 parent_is_in_front
start_toy "second output focused"
e2e_check "second output focused: a fullscreen window on each output" \
    e2e_wait_for 20 outputs_showing_are "HEADLESS-1 HEADLESS-2"
check_outputs "second output focused" startup 10 HEADLESS-1 HEADLESS-2
wl_keys key:Return text:31
check_outputs "second output focused, the first keys" keys 15 HEADLESS-1 HEADLESS-2
e2e_check "second output focused: the toy has the focus there" focus_is_on HEADLESS-2
end_toy "second output focused"
wl_stop_compositor

# ---- Through Xwayland, with the second output focused ----

wl_start_sway xwayland "$SWAY_CONFIG"
wl_swaymsg focus output HEADLESS-2 >/dev/null
start_toy xwayland SDL_VIDEODRIVER=x11
e2e_check "xwayland: the toy's window is fullscreen and focused" \
    e2e_wait_for 20 wl_window_is_in_front "$TOY_PID"
sleep 1
e2e_check "xwayland: one window, on the focused output" outputs_showing_are HEADLESS-2
e2e_check "xwayland: no other window of the toy" [ "$(wl_windows "$TOY_PID" | wc -l)" -eq 1 ]
check_outputs xwayland startup 10 HEADLESS-2
wl_keys key:Return text:31
check_outputs "xwayland, keys" keys 15 HEADLESS-2
end_toy xwayland
wl_stop_compositor

# ---- X11: one output of 3200x1080 split into two RandR monitors ----

e2e_x11_pictures "$T/X11-LEFT" 1920 1080
e2e_x11_pictures "$T/X11-RIGHT" 1280 1024
E2E_SCREEN_WIDTH=3200 E2E_SCREEN_HEIGHT=1080 e2e_start_x --no-wm
rm -f "$T/monitors.in" "$T/monitors.out"
mkfifo "$T/monitors.in"
exec {MONITORS_IN}<>"$T/monitors.in"
# Started as it is, not through a function, so that $! is the probe itself.
"$(e2e_probe_path VORTA_X_PROBE)" monitors 1920x1080+0+0 1280x1024+1920+0 <"$T/monitors.in" \
    >"$T/monitors.out" &
e2e_track $!
e2e_wait_for 10 grep -q ready "$T/monitors.out" || { echo "no RandR monitors" >&2 && exit 1; }
e2e_start_window_manager
e2e_spawn "$T/x11.out" </dev/null "$VORTA"
TOY_PID=$E2E_PID
covers_both_monitors() { [ "$(e2e_toy_windows)" = "0 0 1920 1080,1920 0 1280 1024" ]; }
e2e_check "X11, two monitors of one output: a window covers each" e2e_wait_for 10 covers_both_monitors
# monitor_shows name geometry picture: the monitor's part of the screen is
# the picture of its size under X11, pixel for pixel.
monitor_shows() {
    xwd -root -silent | convert xwd:- -crop "$2" +repage "rgb:$T/$1.shot.rgb" &&
        cmp -s "$T/$1.shot.rgb" "$T/$1.$3.rgb"
}
for picture in startup keys; do
    [ "$picture" = keys ] && e2e_key Return && e2e_type 31
    e2e_check "X11, two monitors of one output: the left shows the $picture picture of its size" \
        e2e_wait_for 15 monitor_shows X11-LEFT 1920x1080+0+0 "$picture"
    e2e_check "X11, two monitors of one output: the right shows the $picture picture of its size" \
        e2e_wait_for 15 monitor_shows X11-RIGHT 1280x1024+1920+0 "$picture"
done

# The monitors changed while the toy runs (the probe deletes its monitors at
# "end"), twice over; the windows' geometry is read until it is right.
covers_the_output() { [ "$(e2e_toy_windows)" = "0 0 3200 1080" ]; }
split_again() {
    "$(e2e_probe_path VORTA_X_PROBE)" monitors 1920x1080+0+0 1280x1024+1920+0 <"$T/monitors.in" \
        >"$T/monitors.out" &
    e2e_track $!
}
for round in 1 2; do
    echo end >&"$MONITORS_IN"
    e2e_check "X11, the split undone (round $round): one window covers the whole output" \
        e2e_wait_for 10 covers_the_output
    : >"$T/monitors.out"
    split_again
    e2e_check "X11, the output split again (round $round): a window exactly on each monitor" \
        e2e_wait_for 10 covers_both_monitors
done
e2e_check "X11, after the changes: the left shows the picture of the keys, as before" \
    e2e_wait_for 15 monitor_shows X11-LEFT 1920x1080+0+0 keys
e2e_check "X11, after the changes: the right shows the picture of the keys, as before" \
    e2e_wait_for 15 monitor_shows X11-RIGHT 1280x1024+1920+0 keys
screen_is_black() { e2e_x_shot "$T/x11.shot.rgb" && e2e_is_black "$T/x11.shot.rgb"; }
e2e_key Return
e2e_check "X11, after the changes: Enter clears both monitors" e2e_wait_for 15 screen_is_black
e2e_type '???'
e2e_wait_exit "$TOY_PID" 30
code=$?
e2e_check "X11, two monitors of one output: ??? ends the toy (exit $code)" [ "$code" -eq 0 ]
exec {MONITORS_IN}>&-

e2e_finish
