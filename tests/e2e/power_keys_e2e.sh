#!/usr/bin/env bash
# The lock on the machine's power keys: while the toy plays, systemd-logind
# holds a block lock of the toy's on the power, suspend, hibernate and reboot
# keys (not the lid), and the lock is gone once the toy ends, by the quit
# sequence, SIGTERM or SIGKILL. A logind that refuses the lock gets one line
# on standard error; without logind, or without a system bus at all, nothing
# is said. The toy plays and ends as usual in every case. logind here is
# python3-dbusmock's stand-in (lib_logind.sh). The window is the toy's under
# Xvfb and openbox.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
# shellcheck source=lib_logind.sh
source "$(dirname "$0")/lib_logind.sh"
e2e_init "$@"
T=$E2E_TMP
"$VORTA" help </dev/null >"$T/help.expected" 2>/dev/null
e2e_start_x

e2e_start_private_bus "$T/system_bus"
export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$T/system_bus

LOCK_WHAT=handle-power-key:handle-suspend-key:handle-hibernate-key:handle-reboot-key

# Exactly one lock, the toy's: those keys, the toy's name, a reason, block.
toy_lock_is_held() {
    grep -Eqx "\(\[\('$LOCK_WHAT', 'VORTA', '[^']+', 'block', uint32 [0-9]+, uint32 [0-9]+\)\],\)" \
        <<<"$(e2e_logind_locks)"
}

# start_toy output-file: the toy with its standard input a pipe that only the
# test writes into; E2E_PID. Ends the script when no window comes.
start_toy() {
    rm -f "$T/input"
    mkfifo "$T/input"
    exec 7<>"$T/input"
    e2e_spawn "$1" "$VORTA" <"$T/input"
    local wid
    if ! wid=$(e2e_wait_window) || ! e2e_wait_for 10 e2e_window_is_in_front "$wid"; then
        e2e_fail "no window in front"
        cat "$1.err" >&2
        e2e_finish
    fi
}

# play_through what output-file: keys that paint, then the quit sequence and
# a key for the help's pause; checks that the toy ends as usual.
play_through() {
    e2e_key Return
    e2e_type 31
    e2e_check "$1: the toy plays on" e2e_is_running "$E2E_PID"
    e2e_type '???'
    e2e_end_with_help "$1" "$E2E_PID" "$2" "$T/help.expected"
}

# stop_toy what signal code: the toy ends by the signal, with the code.
stop_toy() {
    kill "-$2" "$E2E_PID"
    e2e_wait_exit "$E2E_PID" 10
    local code=$?
    exec 7>&-
    e2e_check "$1 ends the toy (exit $code)" [ "$code" -eq "$3" ]
}

nothing_said() { [ ! -s "$1.err" ] || { sed 's/^/toy: /' "$1.err" >&2 && false; }; }
one_refusal_said() {
    [ "$(wc -l <"$1.err")" -eq 1 ] && grep -q '^vorta: power keys: .*AccessDenied' "$1.err"
}

# ---- logind grants the lock ----
e2e_start_logind
start_toy "$T/granted.out"
e2e_check "while the toy plays, logind lists its lock: those keys, block" \
    e2e_wait_for 10 toy_lock_is_held
[ -n "$(e2e_logind_locks)" ] && echo "logind's locks: $(e2e_logind_locks)"
play_through "with the lock" "$T/granted.out"
e2e_check "after ???, the lock is gone" e2e_wait_for 10 e2e_no_lock_is_held
e2e_check "with the lock: nothing is said" nothing_said "$T/granted.out"

for ending in "SIGTERM TERM 143" "SIGKILL KILL 137"; do
    read -r name signal code <<<"$ending"
    start_toy "$T/$name.out"
    e2e_check "$name: the lock is held first" e2e_wait_for 10 toy_lock_is_held
    stop_toy "$name" "$signal" "$code"
    e2e_check "after $name, the lock is gone" e2e_wait_for 10 e2e_no_lock_is_held
done

# ---- logind refuses ----
e2e_logind_call org.freedesktop.DBus.Mock.AddMethod org.freedesktop.login1.Manager Inhibit ssss h \
    "raise dbus.exceptions.DBusException('Permission denied', \
name='org.freedesktop.DBus.Error.AccessDenied')" >/dev/null
start_toy "$T/refused.out"
e2e_check "refused: one line on standard error says so" e2e_wait_for 10 one_refusal_said \
    "$T/refused.out"
sed 's/^/refused: toy: /' "$T/refused.out.err"
play_through "refused" "$T/refused.out"
e2e_check "refused: still one line, no more" one_refusal_said "$T/refused.out"
e2e_stop_logind

# ---- Nobody to ask: a bus without logind, no system bus at all ----
start_toy "$T/no-logind.out"
play_through "no logind" "$T/no-logind.out"
e2e_check "no logind: nothing is said" nothing_said "$T/no-logind.out"

export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$T/no-such-bus
start_toy "$T/no-bus.out"
play_through "no system bus" "$T/no-bus.out"
e2e_check "no system bus: nothing is said" nothing_said "$T/no-bus.out"

e2e_finish
