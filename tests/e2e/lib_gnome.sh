# shellcheck shell=bash
# The WL_ variables set here belong to lib_wayland.sh.
# shellcheck disable=SC2034
# GNOME's compositor for end-to-end tests, sourced after lib.sh and
# lib_wayland.sh (and wl_init): mutter alone, or GNOME Shell on it, headless
# with one virtual monitor (or those of GN_MONITORS), run as the session's
# user on a session bus of its own. Keys come through mutter's remote desktop
# (tests/e2e/probes/mutter_keys.cpp, started as the session's keyboard, so
# wl_keys types there).
#
#   gn_start mutter|gnome-shell xwayland|no-xwayland
#   gn_leave_overview_for "$before"   # GNOME Shell starts in its overview
#   gn_focuses_a_new_window "$before"
#
# mutter tells nobody outside about its windows; its log of window states
# and focus does (MUTTER_DEBUG), and the predicates here read it.

GN_LOG=""
GN_SYSTEM_BUS=()
# The sizes of gn_start's virtual monitors, side by side; the test's screen
# unless set.
GN_MONITORS=()
# Settings made on the session's bus before the compositor starts, each
# "schema key value".
GN_SETTINGS=()

# A system bus of the session's own: GNOME Shell wants one to start at all;
# what it looks for there (logind, accounts, polkit) it does without.
gn_start_system_bus() {
    local config=$WL_DIR/system-bus.conf socket=$WL_DIR/user/run/system_bus
    cat >"$config" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
EOF
    chmod 644 "$config"
    "${WL_USER_ENV[@]}" dbus-daemon --config-file="$config" --nofork </dev/null \
        >"$E2E_TMP/system-bus.log" 2>&1 &
    e2e_track $!
    e2e_wait_for 10 test -S "$socket" || { echo "no system bus" >&2 && exit 1; }
    GN_SYSTEM_BUS=(DBUS_SYSTEM_BUS_ADDRESS="unix:path=$socket")
}

# gn_start mutter|gnome-shell xwayland|no-xwayland: sets WL_WAYLAND_DISPLAY
# and, with Xwayland, WL_X_DISPLAY and WL_XAUTHORITY; WL_BUS_ADDRESS. A GNOME
# Shell whose start hangs (gn_wait_for_ibus_spawn) is started again, up to
# three times.
gn_start() {
    local keys attempt
    keys=$(e2e_probe_path VORTA_MUTTER_KEYS) || exit 2
    keys=$(wl_install_binary "$keys")
    for attempt in 1 2 3; do
        gn_start_compositor "$@"
        if [ "$1" != gnome-shell ] || gn_wait_for_ibus_spawn; then
            wl_start_keyboard "$keys"
            return
        fi
        echo "GNOME Shell hung at its start, in a child it forked to start ibus-daemon" \
            "(try $attempt of 3)" >&2
        pkill -KILL -P "$WL_COMPOSITOR_PID"
        kill -KILL "$WL_COMPOSITOR_PID"
        wl_stop_compositor
    done
    exit 1
}

# GNOME Shell 43 starts ibus-daemon itself, with a child setup written in
# JavaScript that runs between the fork and the exec. Now and then, on a busy
# machine, the child deadlocks there on a lock another of the shell's threads
# held at the fork, and the shell waits on it for ever: its remote desktop,
# our keyboard, never answers (seen under the sanitizers on 2 cores; the
# stuck child, left behind, waits for ever). False once a fork of the shell
# has run the shell's own program for about 3 s; true once ibus-daemon runs
# (or could not be started), or after 30 s, when the keyboard's wait decides.
gn_wait_for_ibus_spawn() {
    local shell=$WL_COMPOSITOR_PID exe child forked stuck_for=0
    exe=$(readlink "/proc/$shell/exe") || return 0
    for _ in $(seq 60); do
        grep -q "Failed to launch ibus-daemon" "$GN_LOG" && return 0
        forked=0
        for child in $(pgrep -P "$shell"); do
            case $(readlink "/proc/$child/exe" 2>/dev/null) in
                "$exe") forked=1 ;;
                */ibus-daemon) return 0 ;;
            esac
        done
        if [ "$forked" = 1 ]; then
            stuck_for=$((stuck_for + 1))
            [ "$stuck_for" -lt 6 ] || return 1
        else
            stuck_for=0
        fi
        sleep 0.5
    done
    return 0
}

# gn_start_compositor mutter|gnome-shell xwayland|no-xwayland: the session's
# bus, and the compositor on it.
gn_start_compositor() {
    local program=$1 run=$WL_DIR/user/run options=() monitor
    GN_LOG=$E2E_TMP/$program.log
    GN_SYSTEM_BUS=()
    [ "$2" = no-xwayland ] && options=(--no-x11)
    [ "${#GN_MONITORS[@]}" -gt 0 ] || GN_MONITORS=("${E2E_SCREEN_WIDTH}x${E2E_SCREEN_HEIGHT}")
    for monitor in "${GN_MONITORS[@]}"; do options+=(--virtual-monitor "$monitor"); done
    [ "$program" = gnome-shell ] && gn_start_system_bus
    WL_BUS_ADDRESS=unix:path=$run/bus
    rm -f "$run/bus" "$run/wayland-gnome"
    "${WL_USER_ENV[@]}" dbus-daemon --session --nofork --address="$WL_BUS_ADDRESS" \
        </dev/null >"$E2E_TMP/bus.log" 2>&1 &
    WL_BUS_PID=$!
    e2e_track "$WL_BUS_PID"
    e2e_wait_for 10 test -S "$run/bus" || { echo "no session bus" >&2 && exit 1; }
    local setting
    for setting in "${GN_SETTINGS[@]}"; do
        # shellcheck disable=SC2086 # "schema key value", the value in one word
        "${WL_USER_ENV[@]}" DBUS_SESSION_BUS_ADDRESS="$WL_BUS_ADDRESS" gsettings set $setting ||
            { echo "gsettings set $setting failed" >&2 && exit 1; }
    done
    "${WL_USER_ENV[@]}" "${GN_SYSTEM_BUS[@]}" DBUS_SESSION_BUS_ADDRESS="$WL_BUS_ADDRESS" \
        MUTTER_DEBUG=focus,window-state "$program" --headless --wayland "${options[@]}" \
        --wayland-display=wayland-gnome \
        </dev/null >"$GN_LOG" 2>&1 &
    wl_compositor_started $! "$program" "$GN_LOG" 30 test -S "$run/wayland-gnome"
    WL_WAYLAND_DISPLAY=wayland-gnome
    if [ "$2" = xwayland ]; then
        e2e_wait_for 20 grep -q "Using public X11 display" "$GN_LOG" ||
            { echo "$program started no Xwayland" >&2 && exit 1; }
        WL_X_DISPLAY=$(sed -n 's/.*Using public X11 display \(:[0-9]*\).*/\1/p' "$GN_LOG" | head -n 1)
        WL_XAUTHORITY=$(find "$run" -maxdepth 1 -name '.mutter-Xwaylandauth.*' | head -n 1)
    fi
    wl_set_environments
}

# gn_watch_questions: GNOME Shell, started after this, loads the tests' own
# extension (tests/e2e/probes/gnome_question_watch), which writes in GN_LOG
# when a question is up or answered and when the window switcher starts.
gn_watch_questions() {
    local uuid=question-watch@vorta.tests home=$WL_DIR/user/home
    mkdir -p "$home/.local/share/gnome-shell/extensions/$uuid"
    cp "$(dirname "${BASH_SOURCE[0]}")/probes/gnome_question_watch/"* \
        "$home/.local/share/gnome-shell/extensions/$uuid/"
    if [ "$(id -u)" -eq 0 ]; then chown -R 65534:65534 "$home/.local"; fi
    GN_SETTINGS+=("org.gnome.shell enabled-extensions ['$uuid']")
}

# gn_log_mark: how many lines GN_LOG has now, for gn_logged_since.
gn_log_mark() { wc -l <"$GN_LOG"; }

# gn_logged_since mark what: true once the extension has written "what" in
# GN_LOG after the line the mark counted.
gn_logged_since() { tail -n "+$(($1 + 1))" "$GN_LOG" | grep -qF -- "question-watch: $2"; }

# What mutter said last of its windows and their focus, and the last of
# everything else the compositor said (GNOME Shell's warnings: a switcher
# that could not take the keyboard, a question that failed), on standard
# error.
gn_show_focus() {
    grep -E "WINDOW_STATE: Window .* does focus on map|FOCUS: " "$GN_LOG" | tail -n 40 |
        sed 's/^/mutter: /' >&2
    grep -vE "libmutter-Message: .*(FOCUS|WINDOW_STATE): " "$GN_LOG" | tail -n 15 |
        sed 's/^/compositor: /' >&2
}

# gn_answer_question mark key answer what: once GNOME Shell's question about
# the toy's shortcuts is up (logged after the mark), key (Escape or Return)
# answers it; the answer is "denied" or "allowed". Each step is a check of
# what; a question that never comes shows mutter's last lines (gn_show_focus).
gn_answer_question() {
    if e2e_wait_for 20 gn_logged_since "$1" "a question is up"; then
        e2e_pass "$4: GNOME Shell asks whether the toy may inhibit its shortcuts"
    else
        e2e_fail "$4: GNOME Shell asks whether the toy may inhibit its shortcuts"
        gn_show_focus
    fi
    wl_keys "key:$2"
    e2e_wait_for 10 gn_logged_since "$1" "shortcuts $3" || e2e_fail "$4: the question's answer is $3"
}

# mutter's name of the window it mapped last (W3 for Wayland's, 0x... for
# X11's).
gn_newest_window() {
    sed -n 's/.*WINDOW_STATE: Window \(.*\) does focus on map.*/\1/p' "$GN_LOG" | tail -n 1
}

# The window mutter focused last.
gn_focused_window() { sed -n 's/.*FOCUS: \* Focus --> //p' "$GN_LOG" | tail -n 1; }

# gn_windows_mapped_since name: the windows mutter mapped after the named one
# (empty: since it started), one a line.
gn_windows_mapped_since() {
    sed -n 's/.*WINDOW_STATE: Window \(.*\) does focus on map.*/\1/p' "$GN_LOG" |
        awk -v after="$1" '$0 == after { seen = 1; next } (after == "" || seen) && !shown[$0]++'
}

# gn_windows_shown_since name: how many windows mutter mapped after the named
# one (empty: since it started).
gn_windows_shown_since() { gn_windows_mapped_since "$1" | wc -l; }

# gn_focuses_a_new_window name: true once one of the windows mapped after
# the named one (empty: none) has the focus. Not necessarily the last one
# mapped: the toy's windows on two monitors map within milliseconds in either
# order, each "does focus on map", and the focus may stay with the first.
gn_focuses_a_new_window() {
    local focused
    focused=$(gn_focused_window)
    [ -n "$focused" ] && gn_windows_mapped_since "$1" | grep -qxF -- "$focused"
}

# gn_leave_overview_for name: GNOME Shell starts in its overview, where a new
# window gets no focus; Escape leaves it, once the shell is far enough to
# take it. True once a window mapped after the named one has the focus.
gn_leave_overview_for() {
    for _ in $(seq 20); do
        gn_focuses_a_new_window "$1" && return 0
        wl_keys key:Escape sleep:1000
    done
    return 1
}

# gn_install_menu_entry: the toy's desktop entry in the session's home, and
# the folder of wl_install_toy's copy, named vorta, on the PATH of everything
# started after: GNOME keeps its answer about the shortcuts only for a
# program it finds by an installed entry whose program is on the PATH. Call
# before gn_start.
gn_install_menu_entry() {
    local applications=$WL_DIR/user/home/.local/share/applications
    "${WL_AS_USER[@]}" mkdir -p "$applications"
    "${WL_AS_USER[@]}" tee "$applications/vorta.desktop" \
        <"$(dirname "${BASH_SOURCE[0]}")/../../packaging/vorta.desktop" >/dev/null
    export PATH="$WL_DIR/bin:$PATH"
}

