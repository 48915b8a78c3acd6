#!/usr/bin/env bash
# The sound keys played on SDL's disk audio driver: digit 2 (the rising sweep)
# and, once it is over, digit 6 (the low trill) are typed into the real window,
# then the quit sequence. The recorded samples must hold the sweep's 7 notes
# and the trill's 6 at their frequencies, each 75 ms long within 0.1 ms, and
# silence between and after them. Also prints how far the note lengths strayed,
# and how long it took from each key until the device reached the first sample
# of its sound.
# Usage: sound_e2e.sh <path-to-vorta> <build-dir>
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
# shellcheck source=lib_sound.sh
source "$(dirname "$0")/lib_sound.sh"
e2e_start_x

# sweep, then trill: frequency:sound
EXPECTED=(100:0 300:0 500:0 700:0 900:0 1100:0 1300:0 100:1 150:1 100:1 150:1 100:1 150:1)
NOTE_MS=75
LENGTH_TOLERANCE_MS=0.1
LENGTH_TRIES=3

# Plays the two keys, quits, and records in $E2E_TMP/notes and /onsets what
# came out; BEFORE_NS and AFTER_NS bracket the moments the keys went out.
RUNS=0
play_keys() {
    RUNS=$((RUNS + 1))
    local recording=speaker$RUNS
    e2e_record_disk_audio "$recording"
    local recorder=$E2E_RECORDER_PID
    e2e_spawn "$E2E_TMP/vorta.out" </dev/null "$VORTA"
    local pid=$E2E_PID wid
    wid=$(e2e_wait_window) || { e2e_fail "no window"; return 1; }
    e2e_wait_for 10 e2e_window_is_in_front "$wid" || e2e_fail "window not in front"
    e2e_wait_for 10 e2e_recording_started "$recording" ||
        { e2e_fail "the audio device did not start"; return 1; }
    sleep 0.4

    BEFORE_NS=()
    AFTER_NS=()
    for key in 2 6; do
        BEFORE_NS+=("$(date +%s%N)")
        xdotool key --delay 0 "$key"
        AFTER_NS+=("$(date +%s%N)")
        sleep 0.8  # a sweep lasts 525 ms, a trill 450 ms
    done
    e2e_type '???'
    e2e_wait_exit "$pid" 10
    local code=$?
    e2e_check "exit code 0 after the quit sequence (got $code)" [ "$code" -eq 0 ]
    e2e_stop_recording "$recorder"
    e2e_notes "$recording" >"$E2E_TMP/notes"
    e2e_onsets "$recording" >"$E2E_TMP/onsets"
}

# Checks the notes; counts in LENGTH_FAILURES the notes that were right but for
# their length, and leaves the largest length error in WORST_ERROR_MS.
check_notes() {
    cat "$E2E_TMP/notes"
    local notes
    mapfile -t notes < <(grep '^note ' "$E2E_TMP/notes")
    e2e_check "13 notes in two sounds (got ${#notes[@]})" [ "${#notes[@]}" -eq ${#EXPECTED[@]} ]
    LENGTH_FAILURES=0
    WORST_ERROR_MS=0
    local kind text
    while read -r kind text; do
        case $kind in
            fault) e2e_fail "$text" ;;
            length) echo "$text"; LENGTH_FAILURES=$((LENGTH_FAILURES + 1)) ;;
            worst_error_ms) WORST_ERROR_MS=$text ;;
        esac
    done < <("$E2E_ANALYSE" notes-as-wanted "$NOTE_MS" "$LENGTH_TOLERANCE_MS" "${EXPECTED[@]}" \
        <"$E2E_TMP/notes")
    local silence
    silence=$(awk '/^silence_after_ms/ {print $2}' "$E2E_TMP/notes")
    e2e_check "silence after the last note (${silence} ms)" awk -v s="$silence" 'BEGIN { exit !(s > 100) }'
}

play_keys
check_notes
tries=1
while [ "$LENGTH_FAILURES" -ne 0 ] && [ "$tries" -lt "$LENGTH_TRIES" ]; do
    # A note ends when the program's thread gets to run; a machine busy with
    # other work can delay that by a millisecond or more. Again, to tell that
    # from a fault.
    echo "$LENGTH_FAILURES note(s) strayed by more than $LENGTH_TOLERANCE_MS ms; playing the keys once more"
    tries=$((tries + 1))
    play_keys
    check_notes
done
e2e_check "every note lasts $NOTE_MS ms within $LENGTH_TOLERANCE_MS ms" [ "$LENGTH_FAILURES" -eq 0 ]
echo "note length error: at most $WORST_ERROR_MS ms"

# ---- From key to sound ----

mapfile -t onsets <"$E2E_TMP/onsets"
e2e_check "both keys were heard" [ "${#onsets[@]}" -eq 2 ]
for i in "${!onsets[@]}"; do
    awk -v n=$((i + 1)) -v b="${BEFORE_NS[$i]}" -v a="${AFTER_NS[$i]}" -v o="${onsets[$i]}" 'BEGIN {
        printf "key %d to its first sample at the device: %.1f to %.1f ms", n, (o - a) / 1e6, (o - b) / 1e6
        printf " (xdotool ran for %.1f ms)\n", (a - b) / 1e6
    }'
done

e2e_finish
