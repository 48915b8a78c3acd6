#!/usr/bin/env bash
# A child hammering the keyboard, on the built program under Xvfb with
# openbox: a flood of 300 key presses within a second, and one key held down
# for 5 s with the X server's auto-repeat on. The keys are all sound keys, the
# slowest responses (400 to 450 ms each), so an unbounded queue would keep the
# toy busy for minutes. The keyboard buffer keeps at most 15 presses: the
# child hears at most that many more responses, the quit sequence typed
# afterwards ends the toy within 10 s, and every tone heard was switched off.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
source "$(dirname "$0")/lib_sound.sh"
e2e_start_x

QUIT_WITHIN_S=10

# Turns the server's auto-repeat on with its usual delay and rate, and says so.
auto_repeat_on() { "$(e2e_probe_path VORTA_AUTO_REPEAT)"; }

now_s() { date +%s.%N; }
seconds_since() { awk -v start="$1" -v now="$(now_s)" 'BEGIN { printf "%.1f", now - start }'; }

# Types the quit sequence until the toy ends (question marks typed while the
# buffer is full are lost, as they would be on a PC) or the time is up.
# Prints the seconds it took.
quit_within() {
    local pid=$1 seconds=$2 start
    start=$(now_s)
    while e2e_is_running "$pid"; do
        [ "$(awk -v s="$(seconds_since "$start")" -v limit="$seconds" 'BEGIN { print (s > limit) }')" = 1 ] &&
            break
        xdotool type --delay 20 -- '???' 2>/dev/null
        sleep 0.3
    done
    seconds_since "$start"
}

# The longest stretch of one pitch a run of sounds can give: two arpeggios
# meeting on the same note, 2 x 100 ms. A speaker left on would sound on to
# the end of the recording.
LONGEST_NOTE_MS=210

# Says how much recording $1 held; true when no note outlasted LONGEST_NOTE_MS.
no_stuck_note() {
    local report
    report=$(e2e_notes "$1") || return 1
    awk -v limit="$LONGEST_NOTE_MS" -v name="$2" '
        $1 == "note" { notes++; if ($8 > longest) longest = $8 }
        END {
            printf "%s: %d notes heard, the longest %.1f ms\n", name, notes, longest
            exit !(longest <= limit)
        }' <<<"$report"
}

run_case() {
    local name=$1 action=$2
    local output="$E2E_TMP/$name.txt"
    e2e_record_disk_audio "$name"
    local recorder=$E2E_RECORDER_PID
    e2e_spawn "$output" </dev/null "$VORTA"
    local toy=$E2E_PID
    local wid
    if ! wid=$(e2e_wait_window); then
        e2e_fail "$name: the window appears"
        return
    fi
    e2e_wait_for 5 e2e_window_is_focused "$wid"
    "$action"
    local took
    took=$(quit_within "$toy" "$QUIT_WITHIN_S")
    echo "$name: the toy ended $took s after the keys stopped"
    e2e_check "$name: the quit sequence ends the toy within $QUIT_WITHIN_S s" e2e_has_ended "$toy"
    e2e_wait_exit "$toy" 5
    local code=$?
    e2e_check "$name: exit code 0" [ "$code" = 0 ]
    e2e_check "$name: the help screen follows" grep -q "Press any key to continue." "$output"
    e2e_stop_recording "$recorder"
    e2e_check "$name: every tone was switched off again" no_stuck_note "$name" "$name"
}

# 300 presses of the arpeggio and trill keys 0, 6 and 8.
flood() {
    local keys start
    keys=$(printf '068%.0s' $(seq 100))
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

run_case flood flood
if auto_repeat_on; then
    run_case held_key hold
    # One press alone would give the trill's 6 notes.
    e2e_check "held_key: the held key repeated" [ "$(notes_heard held_key)" -gt 12 ]
else
    e2e_fail "the X server's auto-repeat can be turned on"
fi

e2e_finish
