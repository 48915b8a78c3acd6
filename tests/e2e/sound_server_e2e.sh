#!/usr/bin/env bash
# The toy on a real sound server: a PipeWire session of its own (session bus,
# pipewire, wireplumber, pipewire-pulse) with a null sink as the default
# output, and the toy in a real window under Xvfb with no audio driver named,
# as a desktop would start it. Checks, with the sink's monitor recorded:
#
# - the toy plays through PipeWire's own protocol;
# - while playing, the rising sweep (digit 2), the low trill (6) and the C
#   arpeggio (0) come out whole: every note at its frequency and 75 or 100 ms
#   long within 0.1 ms, the first of each sound included;
# - idle, from 8 s after the last sound and with no recorder running: the
#   toy's stream has left the server, the toy and the server's three
#   processes together use under 0.2 % of one core, and the toy's threads
#   wake under 10 times a second;
# - the sweep typed after that pause is whole as well.
#
# Also prints how long each sound took from its key to the monitor.
# Usage: sound_server_e2e.sh <path-to-vorta> <build-dir>
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
# shellcheck source=lib_sound.sh
source "$(dirname "$0")/lib_sound.sh"
# shellcheck source=lib_sound_server.sh
source "$(dirname "$0")/lib_sound_server.sh"
e2e_start_x
e2e_start_pipewire
unset SDL_AUDIODRIVER  # the toy picks its driver itself

LENGTH_TOLERANCE_MS=0.1
IDLE_FROM_S=8         # after the last sound
IDLE_WINDOW_S=10      # CPU use and wakeups are counted over this long
IDLE_TRIES=3          # windows, the first within the targets counts
IDLE_CPU_PERCENT=0.2  # toy and server together, of one core
IDLE_WAKEUPS_PER_S=10

# A key's figure: its note length in ms, then its notes in Hz. The arpeggio
# rises or falls, as the toy draws it.
figure_of() {
    case $1 in
        2) echo "75 100 300 500 700 900 1100 1300" ;;
        6) echo "75 100 150 100 150 100 150" ;;
        0) echo "100 262 330 392 523" ;;
    esac
}
SOUND_LENGTH_S=0.6  # the longest figure lasts 525 ms
FIGURE_NAMES=([0]="the C arpeggio" [2]="the rising sweep" [6]="the low trill")

# sounds_are_whole RECORDING KEY...: the recording holds one sound per
# key, each with its figure's notes at their frequencies and lengths. Says
# what was wrong on standard error; leaves the largest length error in
# WORST_ERROR_MS, and in LENGTH_ONLY whether every fault was a length.
sounds_are_whole() {
    local recording=$1
    shift
    local key_figures=() key verdict
    for key in "$@"; do key_figures+=("$(figure_of "$key")"); done
    verdict=$(e2e_notes "$recording" | "$E2E_ANALYSE" sounds-whole "$LENGTH_TOLERANCE_MS" "${key_figures[@]}")
    WORST_ERROR_MS=${verdict#* }
    LENGTH_ONLY=$([ "${verdict%% *}" = length ] && echo 1 || echo 0)
    [ "${verdict%% *}" = whole ]
}

# play RECORDING KEY...: records the monitor while the keys are typed one
# sound apart; KEY_NS holds the moments the keys went out.
play() {
    local recording=$1
    shift
    e2e_record_monitor "$recording"
    # PipeWire plans its graph again when a stream of another latency joins,
    # which shows in the recording as a jump: the recorder joins well before
    # the first key.
    sleep "$RECORDER_SETTLE_S"
    KEY_NS=()
    local key
    for key in "$@"; do
        KEY_NS+=("$(date +%s%N)")
        xdotool key --delay 0 "$key"
        sleep "$SOUND_LENGTH_S"
    done
    sleep 0.3
    e2e_stop_monitor
    LAST_SOUND_NS=$(date +%s%N)
}

# Prints how long each sound of RECORDING took from its key to the monitor.
print_latencies() {
    local onsets i
    mapfile -t onsets < <(e2e_onsets "$1")
    for i in "${!onsets[@]}"; do
        [ "$i" -lt "${#KEY_NS[@]}" ] || break
        awk -v k="${KEY_NS[$i]}" -v o="${onsets[$i]}" -v what="$2" -v n=$((i + 1)) \
            'BEGIN { printf "%s, key %d to its first sample at the monitor: %.1f ms\n", what, n, (o - k) / 1e6 }'
    done
}

# Waits until IDLE_FROM_S have passed since the last sound.
wait_for_the_pause() {
    sleep "$(awk -v last="$LAST_SOUND_NS" -v now="$(date +%s%N)" -v from="$IDLE_FROM_S" \
        'BEGIN { s = from - (now - last) / 1e9; print (s > 0 ? s : 0) }')"
}

# check_sounds WHAT RECORDING AFTER_PAUSE KEY...: plays the keys and checks
# their sounds. A run with faults is played again (after a pause again if
# AFTER_PAUSE is 1), up to PLAY_TRIES in all: on a machine busy with other
# work a note ends when the program's thread gets to run, which can be a
# millisecond late, and a real-time stream can miss one of PipeWire's cycles
# (5.3 ms with the recorder), which plays that much silence in a note.
PLAY_TRIES=3
RECORDER_SETTLE_S=0.5
check_sounds() {
    local what=$1 recording=$2 after_pause=$3
    shift 3
    local try=1
    play "$recording.$try" "$@"
    while ! sounds_are_whole "$recording.$try" "$@" && [ "$try" -lt "$PLAY_TRIES" ]; do
        if [ "$LENGTH_ONLY" = 1 ]; then
            echo "$what: a note strayed by more than $LENGTH_TOLERANCE_MS ms; once more"
        else
            echo "$what: the sounds were not whole; once more"
        fi
        try=$((try + 1))
        [ "$after_pause" = 1 ] && wait_for_the_pause
        play "$recording.$try" "$@"
    done
    local names=() key
    for key in "$@"; do names+=("${FIGURE_NAMES[$key]}"); done
    e2e_check "$what: $(printf '%s, ' "${names[@]}" | sed 's/, $//') whole, every note within $LENGTH_TOLERANCE_MS ms" \
        sounds_are_whole "$recording.$try" "$@"
    echo "$what: note lengths strayed by at most $WORST_ERROR_MS ms"
    print_latencies "$recording.$try" "$what"
}

idle_within_targets() {
    awk -v f="$1" -v cpu="$IDLE_CPU_PERCENT" -v wakeups="$IDLE_WAKEUPS_PER_S" 'BEGIN {
        split(f, v, " ")
        exit !(v[2] + v[4] < cpu && v[6] < wakeups)
    }'
}

# ---- The toy starts and plays ----

e2e_spawn "$E2E_TMP/vorta.out" </dev/null "$VORTA"
toy=$E2E_PID
wid=$(e2e_wait_window) || { e2e_fail "the window appears"; e2e_finish; }
e2e_wait_for 10 e2e_window_is_in_front "$wid" || e2e_fail "the window is in front"
e2e_check "the toy plays through PipeWire's own protocol" \
    e2e_wait_for 10 e2e_toy_streams_natively "$toy"
check_sounds "playing" playing 0 2 6 0

# ---- Idle ----

wait_for_the_pause
e2e_check "idle: the toy's stream has left the server" e2e_toy_has_no_stream "$toy"
sleep 1  # the question above woke everyone
idle_ok=0
for try in $(seq "$IDLE_TRIES"); do
    figures=$(e2e_idle_figures "$IDLE_WINDOW_S" "$toy") || { echo "idle: the toy's threads changed"; continue; }
    echo "idle, window $try of ${IDLE_WINDOW_S} s: $figures"
    if idle_within_targets "$figures"; then
        idle_ok=1
        break
    fi
done
e2e_check "idle: toy and server under $IDLE_CPU_PERCENT % of a core, the toy waking under $IDLE_WAKEUPS_PER_S times a second" \
    [ "$idle_ok" = 1 ]

# ---- After the pause ----

check_sounds "after the pause" after_pause 1 2

e2e_type '???'
e2e_wait_exit "$toy" 10
code=$?
e2e_check "exit code 0 after the quit sequence (got $code)" [ "$code" -eq 0 ]
e2e_finish
