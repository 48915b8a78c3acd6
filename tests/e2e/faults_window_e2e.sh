#!/usr/bin/env bash
# Faults a user can meet at the window, on the built program under Xvfb with
# openbox: requests to close the window, the interrupt signal during the
# start-up, while playing and while a sound plays, the window losing and
# regaining the focus, and a machine without any sound device. In every case
# nothing happens that the child could notice: the toy stays in front, keys
# still answer, and the quit sequence ends it with exit code 0 and the help
# screen, leaving no process behind. (The display itself going away is
# desktop_gone_e2e.sh.)
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_start_x

# The processes a run of the toy started; none may outlive it.
children_of() {
    local stat
    for stat in /proc/[0-9]*/stat; do
        # Field 4, the parent, follows the name in parentheses.
        [ "$(sed 's/.*) //' "$stat" 2>/dev/null | cut -d' ' -f2)" = "$1" ] &&
            basename "$(dirname "$stat")"
    done
}

# Quits with three question marks and checks the way out.
quit_and_check() {
    local pid=$1 output=$2 what=$3 children
    children=$(children_of "$pid")
    e2e_type '???'
    e2e_wait_exit "$pid" 10
    local code=$?
    e2e_check "$what: the quit sequence still ends the toy with exit code 0" [ "$code" = 0 ]
    e2e_check "$what: the help screen follows" grep -q "Press any key to continue." "$output"
    local child stray=""
    for child in $children; do kill -0 "$child" 2>/dev/null && stray+=" $child"; done
    e2e_check "$what: no process is left behind" [ -z "$stray" ]
}

# ---- Close requests, the interrupt signal and the focus, in one run ----
output="$E2E_TMP/window.txt"
e2e_spawn "$output" </dev/null "$VORTA"
toy=$E2E_PID
# SIGINT all through the start-up, from the moment main has set it aside (bit
# 2 of the ignored-signal mask) until the window shows.
sigint_ignored() {
    local mask
    mask=$(awk '/^SigIgn:/ { print $2 }' "/proc/$1/status" 2>/dev/null) || return 1
    [ -n "$mask" ] && (((16#$mask >> 1) & 1))
}
e2e_wait_for 5 sigint_ignored "$toy"
for _ in $(seq 400); do
    kill -INT "$toy" 2>/dev/null
    [ -n "$(xdotool search --onlyvisible --name "^${E2E_WINDOW_TITLE}\$" 2>/dev/null)" ] && break
done
wid=$(e2e_wait_window) || { e2e_fail "the window appears under a hail of SIGINT"; e2e_finish; }
e2e_wait_for 5 e2e_window_is_in_front "$wid"
e2e_check "SIGINT during the start-up changes nothing" e2e_is_running "$toy"

# The close button sends WM_DELETE_WINDOW; a pager or a taskbar asks the
# window manager with _NET_CLOSE_WINDOW, which openbox passes on the same way.
e2e_probe close "$wid"
e2e_probe net-close "$wid"
sleep 0.5
e2e_check "a close request is ignored: the toy runs on" e2e_is_running "$toy"
e2e_check "a close request is ignored: the window stays in front" e2e_window_is_in_front "$wid"

# SIGINT while waiting for a key, and in the middle of the C-major arpeggio
# (key 0 gives effect 1, 400 ms).
kill -INT "$toy"
e2e_type '0'
sleep 0.15
kill -INT "$toy"
sleep 0.5
e2e_check "SIGINT while playing and during a sound changes nothing" e2e_is_running "$toy"
e2e_check "SIGINT leaves the window in front" e2e_window_is_in_front "$wid"

# Another program's window takes the focus, then the toy gets it back.
xlogo -geometry 200x200+20+20 >/dev/null 2>&1 &
e2e_track $!
other=""
for _ in $(seq 100); do
    other=$(xdotool search --onlyvisible --class xlogo 2>/dev/null | head -n 1)
    [ -n "$other" ] && break
    sleep 0.05
done
if [ -z "$other" ]; then
    e2e_fail "a second window appears"
else
    xdotool windowactivate "$other" 2>/dev/null
    e2e_check "the other window has taken the focus" e2e_wait_for 5 e2e_window_is_focused "$other"
    e2e_check "the toy runs on without the focus" e2e_is_running "$toy"
    xdotool windowactivate "$wid" 2>/dev/null
    e2e_check "the toy gets the focus back" e2e_wait_for 5 e2e_window_is_focused "$wid"
    # With the keyboard grabbed again, Alt+Tab reaches the toy and not openbox.
    e2e_key alt+Tab
    sleep 0.5
    e2e_check "the keyboard grab is back: Alt+Tab leaves the toy in front" \
        e2e_window_is_in_front "$wid"
fi
quit_and_check "$toy" "$output" "after close requests, SIGINT and focus changes"

# ---- No sound device at all ----
# A driver that does not exist makes opening the audio device fail, as on a
# machine without sound: the sounds still take their time, silently.
output="$E2E_TMP/no_audio.txt"
SDL_AUDIODRIVER=nonexistent e2e_spawn "$output" </dev/null "$VORTA"
toy=$E2E_PID
if wid=$(e2e_wait_window); then
    e2e_type '0268'  # both kinds of sound and two pictures
    sleep 0.3
    e2e_check "without a sound device the toy runs on" e2e_is_running "$toy"
    quit_and_check "$toy" "$output" "without a sound device"
else
    e2e_fail "without a sound device the window still appears"
fi

e2e_finish
