# shellcheck shell=bash
# A stand-in for systemd-logind, for the tests and tools/measure: python3-
# dbusmock's, on a private bus given as the system bus. Its ListInhibitors
# lists the locks held and drops one when its file descriptor closes.
# Source it after lib.sh, once e2e_init has run:
#
#   e2e_start_private_bus "$E2E_TMP/system_bus"   # a bus of its own at that socket
#   export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$E2E_TMP/system_bus
#   e2e_start_logind                               # E2E_LOGIND_PID; no lock held yet
#   e2e_logind_locks                               # the locks, as gdbus prints them
#   e2e_stop_logind

E2E_LOGIND_PID=""
E2E_NO_LOCKS="(@a(ssssuu) [],)"

# e2e_start_private_bus SOCKET: a D-Bus daemon of its own, its log beside the
# socket; ends the script when it does not come.
e2e_start_private_bus() {
    dbus-daemon --session --nofork --nopidfile --address="unix:path=$1" </dev/null \
        >"$1.log" 2>&1 &
    e2e_track $!
    e2e_wait_for 10 test -S "$1" || { echo "no private bus at $1" >&2 && exit 1; }
}

# e2e_logind_call METHOD ARGUMENTS...: a call to the stand-in on the system bus.
e2e_logind_call() {
    gdbus call --system --dest org.freedesktop.login1 --object-path /org/freedesktop/login1 \
        --method "$@" 2>/dev/null
}
e2e_logind_locks() { e2e_logind_call org.freedesktop.login1.Manager.ListInhibitors; }
e2e_no_lock_is_held() { [ "$(e2e_logind_locks)" = "$E2E_NO_LOCKS" ]; }

# The stand-in on DBUS_SYSTEM_BUS_ADDRESS; ends the script when it does not
# answer.
e2e_start_logind() {
    # Debian's own Python, where python3-dbusmock is installed.
    /usr/bin/python3 -m dbusmock --template logind </dev/null >"$E2E_TMP/logind.log" 2>&1 &
    E2E_LOGIND_PID=$!
    e2e_track "$E2E_LOGIND_PID"
    e2e_wait_for 20 e2e_no_lock_is_held && return 0
    echo "the stand-in logind did not start:" >&2
    cat "$E2E_TMP/logind.log" >&2
    exit 1
}

e2e_stop_logind() {
    kill -TERM "$E2E_LOGIND_PID"
    e2e_wait_exit "$E2E_LOGIND_PID" 10 >/dev/null
    E2E_LOGIND_PID=""
}
