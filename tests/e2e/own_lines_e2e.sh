#!/usr/bin/env bash
# Only the toy's own lines reach standard error, on the built program under
# Xvfb with openbox, where the libraries beneath it would write lines of
# their own: libpulse's about a runtime folder that is not the user's or a
# folder it cannot make, libwayland's about a socket path too long, SDL's
# about its disk driver; and none that is wrong: a WAYLAND_DISPLAY at which
# no compositor answers brings no line about Xwayland, and an empty
# SDL_AUDIODRIVER counts as unset (the toy's order of drivers). Each run
# plays and ??? ends it.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_start_x

T=$E2E_TMP
mkdir -m 700 "$T/not-ours"
if [ "$(id -u)" -eq 0 ]; then
    chown nobody "$T/not-ours"
else
    rmdir "$T/not-ours" && ln -s / "$T/not-ours"  # root's own
fi
LONG_NAME=$(printf 'w%.0s' $(seq 110))
NO_SOUND_SERVER=PULSE_SERVER=unix:$T/no-sound-server

# what|environment (words)|the lines it says, each as it begins (;-separated)
CASES=(
    "a runtime folder not the user's|SDL_AUDIODRIVER=pulseaudio XDG_RUNTIME_DIR=$T/not-ours|vorta: no sound: no audio driver started (tried pulseaudio;"
    "a home where libpulse can make nothing|-u XDG_RUNTIME_DIR SDL_AUDIODRIVER=pulseaudio HOME=/proc/none|vorta: no sound: no audio driver started (tried pulseaudio;"
    "a Wayland socket's path too long|WAYLAND_DISPLAY=$LONG_NAME|vorta: wayland: the path of WAYLAND_DISPLAY's socket is longer than 107 bytes"
    "no compositor at WAYLAND_DISPLAY|WAYLAND_DISPLAY=no-compositor-here|vorta: wayland: no Wayland compositor answers at WAYLAND_DISPLAY"
    "an empty SDL_AUDIODRIVER|SDL_AUDIODRIVER= $NO_SOUND_SERVER|vorta: no sound: no audio driver started (tried pipewire,pulseaudio;"
    "SDL's disk driver|SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null|"
)

# says_only file prefixes: every line of the file begins as the next prefix.
says_only() {
    local file=$1 expected
    IFS=';' read -r -a expected <<<"$2"
    [ "$(wc -l <"$file")" -eq "${#expected[@]}" ] || return 1
    local i=0 line
    while IFS= read -r line; do
        [ "${line#"${expected[$i]}"}" != "$line" ] || return 1
        i=$((i + 1))
    done <"$file"
}

n=0
for case in "${CASES[@]}"; do
    IFS='|' read -r what environment said <<<"$case"
    n=$((n + 1))
    # shellcheck disable=SC2086 # the environment is words
    e2e_spawn "$T/run$n.out" </dev/null env $environment "$VORTA"
    pid=$E2E_PID
    if wid=$(e2e_wait_window) && e2e_wait_for 10 e2e_window_is_in_front "$wid"; then
        sleep 0.5  # the sound's start has had its say
        e2e_type '???'
        e2e_wait_exit "$pid" 10
        code=$?
        e2e_check "$what: ??? ends the play (exit $code)" [ "$code" -eq 0 ]
    else
        e2e_fail "$what: the toy's window is not in front"
    fi
    e2e_check "$what: standard error holds only the toy's line(s)" says_only "$T/run$n.out.err" "$said"
    sed 's/^/  stderr: /' "$T/run$n.out.err"
done

e2e_finish
