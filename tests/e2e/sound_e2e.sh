#!/usr/bin/env bash
# The sound keys played on SDL's disk audio driver: digit 2 (the rising sweep)
# and, once it is over, digit 6 (the low trill) are typed into the real window,
# then the quit sequence. The recorded samples must hold the sweep's 7 notes
# and the trill's 6 at their frequencies, each 75 ms long, and silence after
# them. Also prints how far the note lengths strayed, and how long it took from
# each key until the device reached the first sample of its sound.
# Usage: sound_e2e.sh <path-to-vorta> <build-dir>
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_start_x

ANALYSE=$E2E_TMP/analyse_audio
"${CXX:-c++}" -std=c++20 -O2 -o "$ANALYSE" "$(dirname "$0")/analyse_audio.cpp" ||
    { echo "could not build the audio analysis" >&2; exit 1; }

RECORDING=$E2E_TMP/speaker.raw
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$RECORDING

e2e_spawn "$E2E_TMP/vorta.out" </dev/null "$VORTA"
pid=$E2E_PID
wid=$(e2e_wait_window) || { e2e_fail "no window"; e2e_finish; }
e2e_wait_for 10 e2e_window_is_in_front "$wid" || e2e_fail "window not in front"
e2e_wait_for 10 test -s "$RECORDING" || e2e_fail "the audio device did not start"
sleep 0.3

"$ANALYSE" watch "$RECORDING" 2 10 >"$E2E_TMP/onsets" &
watcher=$!
e2e_track "$watcher"
sleep 0.1

# The key goes out while xdotool runs: between these two moments.
before_ns=()
after_ns=()
for key in 2 6; do
    before_ns+=("$(date +%s%N)")
    xdotool key --delay 0 "$key"
    after_ns+=("$(date +%s%N)")
    sleep 0.8  # a sweep lasts 525 ms, a trill 450 ms
done
e2e_type '???'
e2e_wait_exit "$pid" 10
code=$?
e2e_check "exit code 0 after the quit sequence (got $code)" [ "$code" -eq 0 ]
wait "$watcher"

# ---- The notes ----

"$ANALYSE" notes "$RECORDING" >"$E2E_TMP/notes"
cat "$E2E_TMP/notes"

expected=(100:0 300:0 500:0 700:0 900:0 1100:0 1300:0 100:1 150:1 100:1 150:1 100:1 150:1)
mapfile -t notes < <(grep '^note ' "$E2E_TMP/notes")
e2e_check "13 notes in two sounds (got ${#notes[@]})" [ "${#notes[@]}" -eq ${#expected[@]} ]

worst_error_ms=0
for i in "${!expected[@]}"; do
    [ "$i" -lt "${#notes[@]}" ] || break
    read -r _ _ _ sound _ _ _ length _ frequency <<<"${notes[$i]}"
    want_hz=${expected[$i]%:*}
    want_sound=${expected[$i]#*:}
    # 1193180 / divisor, the divisor being 1193180 / frequency truncated
    verdict=$(awk -v f="$frequency" -v w="$want_hz" -v l="$length" -v s="$sound" -v ws="$want_sound" \
        'BEGIN {
            sounding = 1193180 / int(1193180 / w)
            ok = (f > sounding * 0.995 && f < sounding * 1.005) && (l > 74 && l < 76) && s == ws
            printf "%s %.3f", ok ? "ok" : "bad", (l > 75 ? l - 75 : 75 - l)
        }')
    error_ms=${verdict#* }
    worst_error_ms=$(awk -v a="$worst_error_ms" -v b="$error_ms" 'BEGIN { print (b > a ? b : a) }')
    [ "${verdict% *}" = ok ] ||
        e2e_fail "note $i: $frequency Hz for $length ms in sound $sound, wanted $want_hz Hz for 75 ms in sound $want_sound"
done
echo "note length error: at most $worst_error_ms ms"

silence=$(awk '/^silence_after_ms/ {print $2}' "$E2E_TMP/notes")
e2e_check "silence after the last note (${silence} ms)" awk -v s="$silence" 'BEGIN { exit !(s > 100) }'

# ---- From key to sound ----

mapfile -t onsets < <(awk '/^onset_ns/ {print $2}' "$E2E_TMP/onsets")
e2e_check "both keys were heard" [ "${#onsets[@]}" -eq 2 ]
for i in "${!onsets[@]}"; do
    awk -v n=$((i + 1)) -v b="${before_ns[$i]}" -v a="${after_ns[$i]}" -v o="${onsets[$i]}" \
        'BEGIN {
            printf "key %d to its first sample at the device: %.1f to %.1f ms", n, (o - a) / 1e6, (o - b) / 1e6
            printf " (xdotool ran for %.1f ms)\n", (a - b) / 1e6
        }'
done

e2e_finish
