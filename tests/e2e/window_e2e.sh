#!/usr/bin/env bash
# The toy's window under a real window manager (openbox on Xvfb): it covers
# the screen, hides the pointer, keeps the keyboard against the desktop's
# shortcuts, ignores close requests, and ends with the quit sequence, the
# help's pause then taken by a key still pending from the window. vorta-check
# says so of the session.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
T=$E2E_TMP
PROMPT="Press any key to continue."

# The help as a help-only run prints it: the play run must end with the same.
"$VORTA" help </dev/null >"$T/help.expected" 2>/dev/null

e2e_start_x

# vorta-check here: the toy's keyboard grab holds the shortcuts; Xvfb has no
# console of its own to switch to.
"$(e2e_probe_path VORTA_CHECK)" </dev/null >"$T/check.txt"
e2e_check "vorta-check: exit status 1 or 0 (the machine's own keys decide)" [ $? -le 1 ]
e2e_check "vorta-check: X11, on Xvfb" grep -qF "Desktop: X11 (the X server is Xvfb)." "$T/check.txt"
e2e_check "vorta-check: the X11 grab holds the shortcuts" \
    e2e_check_report_says "$T/check.txt" closed "$E2E_ROUTE_SHORTCUTS"
e2e_check "vorta-check: the console switch is not Xvfb's to tell" \
    e2e_check_report_says "$T/check.txt" "cannot tell" "$E2E_ROUTE_CONSOLE_SWITCH"

# Another window, for Alt+Tab to switch to if it could.
xlogo >/dev/null 2>&1 &
e2e_track $!
xlogo_is_shown() { xdotool search --onlyvisible --name '^xlogo$' >/dev/null 2>&1; }
e2e_wait_for 10 xlogo_is_shown ||
    e2e_fail "xlogo did not appear"

# Standard input is a pipe that stays open and empty: the pause can only be
# satisfied by what the test writes into it, or by a pending key.
start_toy() {  # output-file
    rm -f "$T/input"
    mkfifo "$T/input"
    exec 7<>"$T/input"
    e2e_spawn "$1" "$VORTA" <"$T/input"
    WID=$(e2e_wait_window) || {
        e2e_fail "no window appeared"
        cat "$1.err" >&2
        e2e_finish
    }
}

start_toy "$T/play.out"
e2e_check "the window comes to the front, fullscreen and focused" \
    e2e_wait_for 5 e2e_window_is_in_front "$WID"
e2e_check "the window covers the screen" e2e_window_covers_screen "$WID"
xdotool mousemove 500 400
sleep 0.2
e2e_check "the mouse pointer is hidden" e2e_probe pointer-hidden

# Each of these would take the window away from a toy that does not hold
# the keyboard.
for shortcut in alt+Tab alt+Escape alt+F4 super+d ctrl+alt+Right ctrl+alt+Left ctrl+alt+Down; do
    e2e_key "$shortcut"
    sleep 0.4
    e2e_check "$shortcut leaves the toy running" e2e_is_running "$E2E_PID"
    e2e_check "$shortcut leaves the window in front" e2e_window_is_in_front "$WID"
done

# A close request, from the window's close button or through the window
# manager, is ignored.
e2e_probe close "$WID"
e2e_probe net-close "$WID"
sleep 0.5
toy_is_in_front() { e2e_is_running "$E2E_PID" && e2e_window_is_in_front "$WID"; }
e2e_check "close requests are ignored" toy_is_in_front

# The interrupt signal is ignored, and waiting for a key costs no CPU.
kill -INT "$E2E_PID"
sleep 0.3
e2e_check "SIGINT is ignored" toy_is_in_front
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
ticks_before=$(cpu_ticks "$E2E_PID")
sleep 2
idle_ticks=$(($(cpu_ticks "$E2E_PID") - ticks_before))
echo "CPU while waiting for a key: $idle_ticks ticks of 1/$(getconf CLK_TCK) s in 2 s"
e2e_check "waiting for a key does not spin" [ "$idle_ticks" -le 10 ]

# Keys, then the quit sequence. Each question mark must be read once: two
# give no quit. Ctrl+C and modifier keys alone give no key code at all, so
# they do not break the sequence, and the third question mark ends it.
e2e_type 'ab3 '
e2e_key Return Up F1
sleep 2  # time for the responses, so that what follows is read at once
e2e_type '??'
sleep 1
e2e_check "two question marks do not quit: each press is read once" \
    e2e_window_is_viewable "$WID"
e2e_key ctrl+c ctrl+Pause Shift_L Control_L Alt_L Super_L Caps_Lock Caps_Lock
e2e_type '?'
window_is_gone() { ! e2e_window_is_viewable "$WID"; }
e2e_check "Ctrl+C, Ctrl+Break and modifiers do not break the quit sequence" \
    e2e_wait_for 30 window_is_gone
sleep 0.3
e2e_check "the help's pause waits for a key" e2e_is_running "$E2E_PID"
shows_first_page_only() { [ "$(tail -n 2 "$1" | head -n 1)" = "$PROMPT" ]; }
e2e_check "the first page of the help is shown during the pause" shows_first_page_only "$T/play.out"
printf 'k' >&7
e2e_wait_exit "$E2E_PID" 10
code=$?
exec 7>&-
e2e_check "the play run exits 0" [ "$code" -eq 0 ]
e2e_check "the play run prints the help" cmp -s "$T/play.out" "$T/help.expected"

# Keys typed after the quit sequence are kept: the first satisfies the pause.
# The toy is stopped while they are typed, so that all of them wait in the
# window system when it reads the quit sequence.
start_toy "$T/pending.out"
e2e_wait_for 5 e2e_window_is_in_front "$WID"
kill -STOP "$E2E_PID"
e2e_type '???x'
sleep 0.2
kill -CONT "$E2E_PID"
e2e_wait_exit "$E2E_PID" 30
code=$?
exec 7>&-
e2e_check "a pending key satisfies the pause: exit 0" [ "$code" -eq 0 ]
e2e_check "a pending key satisfies the pause: the whole help" \
    cmp -s "$T/pending.out" "$T/help.expected"

# SIGTERM and SIGHUP end the toy at once, window and all, and silently: they
# are the system's ordinary ways to end a program, not faults.
for signal in TERM HUP; do
    start_toy "$T/$signal.out"
    kill -"$signal" "$E2E_PID"
    e2e_wait_exit "$E2E_PID" 5
    code=$?
    exec 7>&-
    e2e_check "SIG$signal ends the toy at once" [ "$code" -eq $((128 + $(kill -l "$signal"))) ]
    e2e_check "SIG$signal ends it silently" [ ! -s "$T/$signal.out" ] && [ ! -s "$T/$signal.out.err" ]
done

e2e_finish
