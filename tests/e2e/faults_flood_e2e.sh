#!/usr/bin/env bash
# A child hammering the keyboard, on the built program under Xvfb with
# openbox: a flood of 300 presses of the rising sweep's key within a second,
# and the low trill's key held down for 5 s with the X server's auto-repeat
# on. Sound keys are the slowest responses (up to 525 ms each), so an
# unbounded queue would keep the toy busy for minutes. The keyboard buffer
# keeps at most 15 presses, and three question marks typed in a row always
# get through it: typed once, right after the keys stop, they end the toy as
# soon as the response playing then is over. The help's pause then waits for
# a key of its own, and every tone heard was switched off. And a flood the
# toy cannot read as it comes: stopped, it is sent 40,000 presses and ???,
# more key events than SDL's event queue holds; let go, it ends on ???.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
# shellcheck source=lib_sound.sh
source "$(dirname "$0")/lib_sound.sh"
e2e_start_x

# The longest response, a sweep of 7 notes of 75 ms, and half a second for
# the window to go.
QUIT_WITHIN_S=1.025

# Turns the server's auto-repeat on with its usual delay and rate, and says so.
auto_repeat_on() { "$(e2e_probe_path VORTA_AUTO_REPEAT)"; }

now_s() { date +%s.%N; }
seconds_since() { awk -v start="$1" -v now="$(now_s)" 'BEGIN { printf "%.3f", now - start }'; }
at_most() { awk -v value="$1" -v limit="$2" 'BEGIN { exit !(value <= limit) }'; }

# The longest stretch of one pitch a run of sounds can give: two arpeggios
# meeting on the same note, 2 x 100 ms, with the time the toy takes between
# two responses (11 ms seen under the sanitizers on a loaded machine). A
# speaker left on would sound on to the end of the recording, seconds.
LONGEST_NOTE_MS=250

# Says how much recording $1 held; true when no note outlasted LONGEST_NOTE_MS.
no_stuck_note() {
    local report
    report=$(e2e_notes "$1") || return 1
    "$E2E_ANALYSE" longest-note "$2" "$LONGEST_NOTE_MS" <<<"$report"
}

run_case() {
    local name=$1 action=$2
    local output="$E2E_TMP/$name.txt" input="$E2E_TMP/$name.in"
    # Standard input stays open and empty: only a byte the test writes ends the
    # help's pause.
    mkfifo "$input"
    exec 7<>"$input"
    e2e_record_disk_audio "$name"
    local recorder=$E2E_RECORDER_PID
    e2e_spawn "$output" "$VORTA" <"$input"
    local toy=$E2E_PID wid
    if ! wid=$(e2e_wait_window); then
        e2e_fail "$name: the window appears"
        exec 7>&-
        return
    fi
    e2e_wait_for 5 e2e_window_is_focused "$wid"
    "$action"

    xdotool type --delay 20 -- '???'
    local start took
    start=$(now_s)
    window_is_gone() { ! e2e_window_is_viewable "$wid"; }
    e2e_wait_for 10 window_is_gone
    took=$(seconds_since "$start")
    e2e_check "$name: ??? typed once ends the play run within $QUIT_WITHIN_S s (took $took s)" \
        at_most "$took" "$QUIT_WITHIN_S"
    sleep 0.3
    e2e_check "$name: the help's pause waits for a key of its own" e2e_is_running "$toy"
    printf 'k' >&7
    e2e_wait_exit "$toy" 5
    local code=$?
    exec 7>&-
    e2e_check "$name: exit code 0 (got $code)" [ "$code" = 0 ]
    e2e_check "$name: the help screen follows" grep -q "Press any key to continue." "$output"
    e2e_stop_recording "$recorder"
    e2e_check "$name: every tone was switched off again" no_stuck_note "$name" "$name"
}

# 300 presses of the rising sweep's key.
flood() {
    local keys start
    keys=$(printf '2%.0s' $(seq 300))
    start=$(now_s)
    xdotool type --delay 3 -- "$keys"
    echo "flood: 300 presses typed in $(seconds_since "$start") s"
}

# The low trill's key held for 5 s: after 660 ms it repeats 25 times a second.
hold() {
    xdotool keydown 6
    sleep 5
    xdotool keyup 6
}

notes_heard() { e2e_notes "$1" | grep -c '^note '; }

# The toy stopped while the keys come: they wait in the X server, read all at
# once when it goes on.
stopped_flood() {
    local input="$E2E_TMP/stopped.in" output="$E2E_TMP/stopped.txt" wid
    mkfifo "$input"
    exec 7<>"$input"
    e2e_spawn "$output" "$VORTA" <"$input"
    # Stopped only once its own keyboard is up: the window may have the focus
    # a moment before the toy reads the keys, and a stop in that moment would
    # leave the keys to a reader that ignores them.
    if ! wid=$(e2e_wait_window) || ! e2e_wait_for 5 e2e_window_is_focused "$wid" ||
        ! e2e_wait_for 5 e2e_probe keyboard-held; then
        e2e_fail "stopped: the window appears and takes the keyboard"
        return
    fi
    kill -STOP "$E2E_PID"
    xdotool type --delay 0 -- "$(head -c 40000 /dev/zero | tr '\0' 2)"
    xdotool type --delay 0 -- '???'
    kill -CONT "$E2E_PID"
    e2e_check "stopped: ??? after 40,000 presses waiting ends the play" \
        e2e_wait_for 30 e2e_help_page_shown "$output"
    printf 'k' >&7
    e2e_wait_exit "$E2E_PID" 5
    local code=$?
    exec 7>&-
    e2e_check "stopped: exit code 0 (got $code)" [ "$code" = 0 ]
}

run_case flood flood
if auto_repeat_on; then
    run_case held_key hold
    # One press alone would give the trill's 6 notes.
    e2e_check "held_key: the held key repeated" [ "$(notes_heard held_key)" -gt 12 ]
else
    e2e_fail "the X server's auto-repeat can be turned on"
fi
export SDL_AUDIODRIVER=dummy
stopped_flood

e2e_finish
