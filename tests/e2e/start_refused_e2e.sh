#!/usr/bin/env bash
# Starts the toy cannot play, on the built program under Xvfb: too few file
# descriptors allowed, or a video driver that shows nothing to anyone. Each
# ends at once (never a hang) with exit status 1, the failure line on
# standard output and one line of the toy's own on standard error that names
# the cause. A soft limit that may be raised is raised, and the toy plays.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_start_x

T=$E2E_TMP
FAILURE_LINE="Could not initialize graphics. Don't you have VGA?"
# Well beyond the moment it takes: a refusal that hangs is ended here.
LONGEST_S=10

# limits|environment|the cause the line names
CASES=(
    "-n 5||vorta: no window: too many open files (at most 5 may be open, the toy needs "
    "-n 4||vorta: no window: too many open files (at most 4 may be open, the toy needs "
    "|SDL_VIDEODRIVER=dummy|vorta: no window: the dummy video driver shows no window"
    "|SDL_VIDEODRIVER=offscreen|vorta: no window: the offscreen video driver shows no window"
)
# With a limit of a few descriptors, any left open by whoever started the
# test would leave the loader none to open the toy's libraries with.
close_inherited() {
    local path fd
    for path in "/proc/$BASHPID/fd/"*; do
        fd=${path##*/}
        [ "$fd" -gt 2 ] && eval "exec $fd>&-"
    done
    return 0
}
one_line_naming() { [ "$(wc -l <"$1")" -eq 1 ] && grep -qF "$2" "$1"; }
n=0
for case in "${CASES[@]}"; do
    IFS='|' read -r limits environment cause <<<"$case"
    what=${limits:+ulimit $limits}${environment}
    n=$((n + 1))
    out=$T/refused$n
    start_ns=$(date +%s%N)
    (
        close_inherited
        [ -n "$environment" ] && export "${environment?}"
        # shellcheck disable=SC2086 # the limits are words
        ulimit $limits 2>/dev/null
        exec "$VORTA"
    ) </dev/null >"$out" 2>"$out.err" &
    pid=$!
    e2e_track "$pid"
    e2e_wait_exit "$pid" "$LONGEST_S"
    code=$?
    echo "$what: exit $code after $((($(date +%s%N) - start_ns) / 1000000)) ms"
    e2e_check "$what: exit status 1 at once (got $code)" [ "$code" -eq 1 ]
    e2e_check "$what: the failure line on standard output" grep -qxF "$FAILURE_LINE" "$out"
    e2e_check "$what: one line on standard error names the cause ($(head -c 300 "$out.err"))" \
        one_line_naming "$out.err" "$cause"
done

# Only the soft limit low: it is raised, and the toy plays.
(ulimit -Sn 5; exec "$VORTA") </dev/null >"$T/soft.out" 2>"$T/soft.err" &
pid=$!
e2e_track "$pid"
if wid=$(e2e_wait_window) && e2e_wait_for 10 e2e_window_is_in_front "$wid"; then
    e2e_type '3???'
    e2e_wait_exit "$pid" 10
    code=$?
    e2e_check "ulimit -Sn 5: the toy plays and ??? ends it (exit $code)" [ "$code" -eq 0 ]
    e2e_check "ulimit -Sn 5: nothing on standard error" [ ! -s "$T/soft.err" ]
else
    e2e_fail "ulimit -Sn 5: the toy's window is not in front"
fi

e2e_finish
