# shellcheck shell=bash
# Recording the toy's sound, for the end-to-end tests and tools/measure.
# Source it after lib.sh, once e2e_init has run:
#
#   source "$(dirname "$0")/lib_sound.sh"
#   e2e_record_disk_audio speaker    # SDL's disk driver, every open of the device kept
#   e2e_spawn out.txt </dev/null "$VORTA"
#   e2e_wait_for 10 e2e_recording_started speaker
#   ... keys, quit, e2e_wait_exit ...
#   e2e_stop_recording "$E2E_RECORDER_PID"
#   "$ANALYSE" notes $(e2e_recordings speaker)
#
# A recording NAME is a set of files $E2E_TMP/NAME.N.raw, one for every open
# of the device (or one of a sound server's monitor), each with its arrival
# times in NAME.N.times (see tests/e2e/probes/sound_recorder.cpp); the
# analyser joins them.

E2E_RECORDER=$(e2e_probe_path VORTA_SOUND_RECORDER) || exit 2
E2E_ANALYSE=$(e2e_probe_path VORTA_ANALYSE_AUDIO) || exit 2

# e2e_record_disk_audio NAME: the toy started after this plays on SDL's disk
# driver into a named pipe, which the recorder reads. SDL starts its file
# afresh at every open of the device; the recorder keeps each open in a file
# of its own. Its pid is left in E2E_RECORDER_PID.
e2e_record_disk_audio() {
    local pipe="$E2E_TMP/$1.pipe"
    rm -f "$pipe"
    mkfifo "$pipe"
    "$E2E_RECORDER" "$pipe" "$E2E_TMP/$1" &
    E2E_RECORDER_PID=$!
    e2e_track "$E2E_RECORDER_PID"
    export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$pipe
}

# e2e_stop_recording PID: ends a recorder once what was written has reached
# it (it keeps what is in its pipe).
e2e_stop_recording() {
    kill -TERM "$1" 2>/dev/null
    wait "$1" 2>/dev/null
}

# The files of recording NAME, in the order they were recorded.
e2e_recordings() {
    local n=0
    while [ -e "$E2E_TMP/$1.$n.raw" ]; do
        echo "$E2E_TMP/$1.$n.raw"
        n=$((n + 1))
    done
}

# True once the first samples of recording NAME have arrived.
e2e_recording_started() {
    [ -f "$E2E_TMP/$1.0.times" ] && [ "$(wc -l <"$E2E_TMP/$1.0.times")" -ge 2 ]
}

# How many times the device was open in recording NAME.
e2e_recording_opens() { e2e_recordings "$1" | wc -l; }

# e2e_notes NAME: the analyser's notes of recording NAME.
e2e_notes() {
    local files
    mapfile -t files < <(e2e_recordings "$1")
    [ "${#files[@]}" -gt 0 ] || return 1
    "$E2E_ANALYSE" notes "${files[@]}"
}

# e2e_onsets NAME: the moments (CLOCK_REALTIME ns) each sound of recording
# NAME reached the recorder, one a line.
e2e_onsets() {
    local files
    mapfile -t files < <(e2e_recordings "$1")
    [ "${#files[@]}" -gt 0 ] || return 1
    "$E2E_ANALYSE" onsets "${files[@]}" | awk '$1 == "onset_ns" { print $2 }'
}
