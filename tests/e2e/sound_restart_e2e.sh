#!/usr/bin/env bash
# The toy outlasts its sound server: a PipeWire session of its own (session
# bus, pipewire, wireplumber, pipewire-pulse) with a null sink, the toy in a
# real window under Xvfb, the sink's monitor recorded. Checks:
#
# - started before the server: it says "vorta: no sound: ..." and, while the
#   server is missing and no key comes, its threads wake less than once a
#   second; once the server is up, a key's rising sweep (digit 2) is heard
#   whole and it says "vorta: sound: ...";
# - the server killed (SIGKILL) in the middle of a sweep, on SDL's pipewire
#   driver (which tells nothing, its callbacks just stop) and on its
#   pulseaudio driver through pipewire-pulse (which tells at once): the toy
#   says "vorta: no sound: ...", idles as above, and once the server is back
#   the next key's sweep is heard whole and it says "vorta: sound: ...";
# - in each run ??? ends the toy at once with exit code 0, and those two
#   lines are all it wrote to standard error.
#
# Also prints how long each sweep took from its key to the monitor, the
# wakeups while the server was gone and how long ??? took.
# Usage: sound_restart_e2e.sh <path-to-vorta> <build-dir>
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
# shellcheck source=lib_sound.sh
source "$(dirname "$0")/lib_sound.sh"
# shellcheck source=lib_sound_server.sh
source "$(dirname "$0")/lib_sound_server.sh"
e2e_start_x
# Built with the leak checker, the toy would add its list of suppressions
# (SDL's own leaks) to standard error.
export LSAN_OPTIONS=${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0

SWEEP_HZ="100 300 500 700 900 1100 1300"  # digit 2, 75 ms a note
NOTE_MS=75
LENGTH_TOLERANCE_MS=0.1
SOUND_LENGTH_S=0.6
# A sweep heard late (a device that opened slowly on a busy machine plays it
# late but whole) is waited for: the recording ends once it has heard sound
# and then this much silence, or after LONGEST_SOUND_WAIT_S more.
SILENCE_AFTER_MS=300
LONGEST_SOUND_WAIT_S=3
RECORDER_SETTLE_S=0.5  # PipeWire plans its graph again when the recorder joins
PLAY_TRIES=3           # plays of a sweep whose notes strayed in length, or that missed a cycle, only
GONE_WINDOW_S=5        # wakeups are counted over this long
LOSS_NOTICED_S=10      # the line must come within this (2.5 s on the pipewire driver)
RETRY_INTERVAL_S=2.1   # a key tries again at most every 2 s

# sweep_verdict RECORDING: "whole", "length" (only lengths strayed, or a
# cycle of the server was missed) or "fault", with what was wrong on standard
# error.
sweep_verdict() {
    e2e_notes "$1" | "$E2E_ANALYSE" sweep-whole "$LENGTH_TOLERANCE_MS" "$NOTE_MS $SWEEP_HZ" |
        cut -d' ' -f1
}

# True once recording $1 holds sound and SILENCE_AFTER_MS of silence after it.
heard_then_silent() {
    e2e_notes "$1" | awk -v wanted="$SILENCE_AFTER_MS" '$1 == "note" { notes++ }
        $1 == "silence_after_ms" { silence = $2 } END { exit !(notes > 0 && silence >= wanted) }'
}

# sweep_is_heard WHAT RECORDING: records the monitor while digit 2 is typed
# and checks the sweep; one whose notes only strayed in length (a busy
# machine) is played again, up to PLAY_TRIES in all.
sweep_is_heard() {
    local what=$1 recording=$2 try verdict key_ns onset
    for try in $(seq "$PLAY_TRIES"); do
        e2e_record_monitor "$recording.$try"
        sleep "$RECORDER_SETTLE_S"
        key_ns=$(date +%s%N)
        xdotool key --delay 0 2
        sleep "$SOUND_LENGTH_S"
        e2e_wait_for "$LONGEST_SOUND_WAIT_S" heard_then_silent "$recording.$try"
        e2e_stop_monitor
        verdict=$(sweep_verdict "$recording.$try")
        case $verdict in
            whole) break ;;
            length) echo "$what: a note strayed by more than $LENGTH_TOLERANCE_MS ms, or a cycle of the server was missed; once more" ;;
            *)
                # What the monitor heard, to tell the toy's fault from the
                # recorder's (a hole in its arrivals)
                echo "$what: the notes heard:"
                e2e_notes "$recording.$try" | sed 's/^/    /'
                awk '$1 ~ /^[0-9]+$/ { if (!n++) { t0 = $1; s0 = $2 } t = $1; s = $2 }
                    END { printf "    the monitor gave %.1f ms of sound in %.1f ms\n",
                          (s - s0) / 48, (t - t0) / 1e6 }' "$E2E_TMP/$recording.$try.0.times"
                break
                ;;
        esac
    done
    onset=$(e2e_onsets "$recording.$try" | head -n 1)
    [ -n "$onset" ] && awk -v k="$key_ns" -v o="$onset" -v what="$what" \
        'BEGIN { printf "%s: key to its first sample at the monitor: %.1f ms\n", what, (o - k) / 1e6 }'
    [ "$verdict" = whole ]
}

# The toy's lines on standard error, of the run whose output is $1.
said() { grep '^vorta: ' "$1.err"; }
said_no_sound() { said "$1" | grep -q '^vorta: no sound: '; }
said_exactly_no_sound_then_sound() {
    local lines
    mapfile -t lines < <(grep -v '^$' "$1.err")
    [ "${#lines[@]}" -eq 2 ] && [[ ${lines[0]} == "vorta: no sound: "* ]] &&
        [[ ${lines[1]} == "vorta: sound: "* ]]
}

# while_gone WHAT TOY: the toy's wakeups with the server gone and no key,
# from a second after the line (the driver's threads end just after it), over
# a window in which no thread of the toy came or went.
while_gone() {
    local threads before after per_s=""
    sleep 1
    for _ in 1 2 3; do
        threads=$(e2e_threads "$2")
        before=$(e2e_context_switches "$2")
        sleep "$GONE_WINDOW_S"
        after=$(e2e_context_switches "$2")
        if [ "$(e2e_threads "$2")" = "$threads" ]; then
            per_s=$(awk -v n=$((after - before)) -v s="$GONE_WINDOW_S" 'BEGIN { printf "%.1f", n / s }')
            break
        fi
        echo "$1: the toy's threads changed; once more"
    done
    echo "$1: the toy woke ${per_s:-?} times a second while the server was gone" \
        "($(e2e_threads "$2" | tr ',' '\n' | wc -l) threads, $(find "/proc/$2/fd" -mindepth 1 -maxdepth 1 | wc -l) fds)"
    e2e_check "$1: the toy wakes less than once a second while the server is gone" \
        awk -v w="${per_s:-1}" 'BEGIN { exit !(w < 1) }'
}

# ends_at_once WHAT TOY OUT: ??? ends the toy with 0, and its standard error
# held the two lines.
ends_at_once() {
    local start_ns code
    start_ns=$(date +%s%N)
    e2e_type '???'
    e2e_wait_exit "$2" 10
    code=$?
    awk -v d=$(($(date +%s%N) - start_ns)) -v what="$1" \
        'BEGIN { printf "%s: ??? typed to the toy gone: %.2f s\n", what, d / 1e9 }'
    e2e_check "$1: exit code 0 after the quit sequence (got $code)" [ "$code" -eq 0 ]
    e2e_check "$1: standard error holds \"vorta: no sound: ...\", then \"vorta: sound: ...\"" \
        said_exactly_no_sound_then_sound "$3"
    sed 's/^/    /' "$3.err"
}

# ---- Started before the server ----

e2e_sound_session
e2e_start_session_bus
unset SDL_AUDIODRIVER  # the toy picks its driver itself
what="started before the server"
out=$E2E_TMP/before.out
e2e_spawn "$out" </dev/null "$VORTA"
toy=$E2E_PID
started_ns=$(date +%s%N)
wid=$(e2e_wait_window) || { e2e_fail "$what: the window appears"; e2e_finish; }
e2e_wait_for 10 e2e_window_is_in_front "$wid" || e2e_fail "$what: the window is in front"
e2e_check "$what: the toy says it has no sound" e2e_wait_for 10 said_no_sound "$out"
while_gone "$what" "$toy"
sleep "$(awk -v s="$started_ns" -v now="$(date +%s%N)" -v r="$RETRY_INTERVAL_S" \
    'BEGIN { w = r - (now - s) / 1e9; print (w > 0 ? w : 0) }')"
e2e_start_pipewire_servers
e2e_check "$what: once the server is up, the next key's sweep is heard whole" \
    sweep_is_heard "$what" before
ends_at_once "$what" "$toy" "$out"

# ---- Killed in the middle of a sound, then started again ----

for driver in pipewire pulseaudio; do
    what="killed mid-sound, $driver driver"
    out=$E2E_TMP/killed-$driver.out
    e2e_spawn "$out" </dev/null env SDL_AUDIODRIVER="$driver" "$VORTA"
    toy=$E2E_PID
    wid=$(e2e_wait_window) || { e2e_fail "$what: the window appears"; continue; }
    e2e_wait_for 10 e2e_window_is_in_front "$wid" || e2e_fail "$what: the window is in front"
    e2e_wait_for 10 e2e_toy_has_stream "$toy" || e2e_fail "$what: the toy opens its device"
    sleep 2.5  # past PulseAudio's stall after an open, as the toy is when played with
    xdotool key --delay 0 2
    sleep 0.2
    e2e_kill_sound_server KILL
    e2e_check "$what: the toy says the sound is lost" \
        e2e_wait_for "$LOSS_NOTICED_S" said_no_sound "$out"
    while_gone "$what" "$toy"
    e2e_start_pipewire_servers
    e2e_check "$what: once the server is back, the next key's sweep is heard whole" \
        sweep_is_heard "$what" "killed-$driver"
    ends_at_once "$what" "$toy" "$out"
done
e2e_finish
