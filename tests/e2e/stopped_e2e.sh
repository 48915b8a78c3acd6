#!/usr/bin/env bash
# The toy stopped (SIGSTOP, which no program can catch) and continued
# (SIGCONT), on SDL's disk audio driver and on a PipeWire session of its own:
# - stopped for 3 s in the middle of the rising sweep (digit 2): the note
#   playing then ends within an audio buffer of the continue, the stop
#   counted as time gone by, and the rest of the sweep follows, each note
#   75 ms long;
# - stopped while 2 and 6 (the sweep, the low trill) are typed: after the
#   continue both are played, in order, each whole (one sound: the trill
#   follows the sweep without a pause);
# - the next sweep comes at its key, not late by the stop, and whole;
# - on PipeWire, stopped for 3 s with the device open: its callbacks were as
#   silent as the stop, but no line says the sound went away or came back,
#   and the next key sounds;
# and nothing on standard error. The notes' lengths are checked to within a
# buffer: what a stop may do wrong is hold a note for as long as it lasted,
# or break or lose a sound; that every note is exact to the sample on an
# idle machine is sound_e2e's to show.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
# shellcheck source=lib_sound.sh
source "$(dirname "$0")/lib_sound.sh"
# shellcheck source=lib_sound_server.sh
source "$(dirname "$0")/lib_sound_server.sh"
e2e_start_x

STOP_SECONDS=3
NOTE_MS=75
# A request of the device: 512 samples at 48000 Hz.
BUFFER_MS=10.7
LENGTH_TOLERANCE_MS=$BUFFER_MS
# The next sweep late by the stop would come seconds after its key.
KEY_TO_SOUND_MOST_MS=1000
SWEEP=(100 300 500 700 900 1100 1300)
TRILL=(100 150 100 150 100 150)

spawn_toy() {
    e2e_spawn "$1" </dev/null "$VORTA"
    TOY=$E2E_PID
    local wid
    if ! wid=$(e2e_wait_window) || ! e2e_wait_for 10 e2e_window_is_in_front "$wid"; then
        e2e_fail "$2: the toy's window is not in front"
        return 1
    fi
}

quit_toy() {
    e2e_type '???'
    e2e_wait_exit "$TOY" 10
    local code=$?
    e2e_check "$1: ??? ends the toy, exit 0 (got $code)" [ "$code" -eq 0 ]
    e2e_check "$1: nothing on standard error" [ ! -s "$2.err" ]
    [ -s "$2.err" ] && sed 's/^/  stderr: /' "$2.err"
    return 0
}

# check_sound what notes-file sound-index [--one-cut] frequencies...: the
# sound's notes at their frequencies, each 75 ms within the tolerance; with
# --one-cut, one of them may be shorter (cut by the stop).
check_sound() {
    local what=$1 notes=$2 sound=$3 cut=()
    shift 3
    [ "$1" = --one-cut ] && { cut=(--one-cut); shift; }
    "$E2E_ANALYSE" sound-as-wanted "$sound" "$LENGTH_TOLERANCE_MS" "${cut[@]}" "$NOTE_MS $*" \
        <"$notes" >"$notes.$sound.verdict"
    local verdict=$?
    sed 's/^/  /' "$notes.$sound.verdict"
    e2e_check "$what" [ "$verdict" -eq 0 ]
}

# A note of the low trill (100 Hz) after the stop, in notes-file $1.
trill_heard() {
    "$E2E_ANALYSE" heard-after $((STOP_SECONDS * 1000)) "${TRILL[0]}" <"$1"
}

# ---- On the disk driver ----
e2e_record_disk_audio disk
recorder=$E2E_RECORDER_PID
if spawn_toy "$E2E_TMP/disk.out" "disk driver" && e2e_wait_for 10 e2e_recording_started disk; then
    sleep 0.4
    # Stopped in the third note of the sweep.
    xdotool key --delay 0 2
    sleep 0.2
    kill -STOP "$TOY"
    sleep "$STOP_SECONDS"
    kill -CONT "$TOY"
    sleep 1
    # Keys typed while it is stopped wait in the X server's queue.
    kill -STOP "$TOY"
    xdotool key --delay 100 2 6
    sleep "$STOP_SECONDS"
    kill -CONT "$TOY"
    sleep 1.5
    before_ns=$(date +%s%N)
    xdotool key --delay 0 2
    after_ns=$(date +%s%N)
    sleep 0.8
    quit_toy "disk driver" "$E2E_TMP/disk.out"
fi
e2e_stop_recording "$recorder"
e2e_notes disk >"$E2E_TMP/disk.notes"
cat "$E2E_TMP/disk.notes"
check_sound "the sweep stopped in its third note: the rest 75 ms each, that one shorter" \
    "$E2E_TMP/disk.notes" 0 --one-cut "${SWEEP[@]}"
check_sound "the sweep and the trill typed while stopped are played whole, in order, after the continue" \
    "$E2E_TMP/disk.notes" 1 "${SWEEP[@]}" "${TRILL[@]}"
check_sound "the next sweep is whole" "$E2E_TMP/disk.notes" 2 "${SWEEP[@]}"
mapfile -t onsets < <(e2e_onsets disk)
e2e_check "three sounds (got ${#onsets[@]})" [ "${#onsets[@]}" -eq 3 ]
if [ "${#onsets[@]}" -eq 3 ]; then
    late_ms=$(awk -v b="${before_ns:-0}" -v o="${onsets[2]}" 'BEGIN { printf "%.1f", (o - b) / 1e6 }')
    echo "the next sweep: key to its first sample at the device ${late_ms} ms" \
        "(xdotool ran for $(((after_ns - before_ns) / 1000000)) ms)"
    e2e_check "the next sweep is not late by the stop (${late_ms} ms after its key)" \
        awk -v l="$late_ms" -v most="$KEY_TO_SOUND_MOST_MS" 'BEGIN { exit !(l > 0 && l < most) }'
fi

# ---- On PipeWire ----
export SDL_AUDIODRIVER=pipewire
unset SDL_DISKAUDIOFILE
e2e_start_pipewire
# The device stays open 3 s after a sound: stopped 1 s after one, it is open
# throughout the stop.
if spawn_toy "$E2E_TMP/pw.out" "PipeWire"; then
    e2e_record_monitor played
    xdotool key --delay 0 2
    sleep 1
    kill -STOP "$TOY"
    sleep "$STOP_SECONDS"
    kill -CONT "$TOY"
    # Longer than the wait after which silent callbacks count as lost.
    sleep 3
    xdotool key --delay 0 6
    # The device, closed while the toy was stopped, opens again at this key:
    # under the sanitizers on two busy cores that took more than half a second.
    sleep 2
    e2e_stop_monitor
    quit_toy "PipeWire" "$E2E_TMP/pw.out"
    e2e_notes played >"$E2E_TMP/pw.notes"
    cat "$E2E_TMP/pw.notes"
    # (A busy machine may break a sound on a server: only that it sounds.)
    e2e_check "PipeWire: the key after the continue sounds" trill_heard "$E2E_TMP/pw.notes"
fi

e2e_finish
