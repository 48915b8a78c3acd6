# shellcheck shell=bash
# A sound server of the test's own, as desktops run them, with a null sink as
# the default output whose monitor can be recorded. Source it after lib.sh
# and lib_sound.sh, once e2e_init has run:
#
#   e2e_start_pipewire           # session bus, pipewire, wireplumber, pipewire-pulse
#   e2e_start_pulseaudio         # or PulseAudio 16
#   e2e_record_monitor played    # what the sink plays, into recording "played"
#   ... the toy plays ...
#   e2e_stop_monitor             # the recording is complete
#   e2e_idle_figures 10 "$toy"   # CPU use of the toy and the server, the toy's wakeups
#   e2e_stop_sound_server        # for another to start
#   e2e_kill_sound_server        # gone at once, as in a crash (session kept)
#   e2e_start_pipewire_servers   # PipeWire again in that session
#
# Everything runs in a runtime folder and home of its own (short paths under
# /tmp, for the sockets), so tests can run side by side and a desktop's own
# server is never touched. E2E_SERVER_PIDS holds the server's processes.

E2E_SINK=vorta_speaker
E2E_SERVER_PIDS=()
E2E_SESSION_BUS_PID=
# The recorder asks for less latency than the toy's 512-frame buffers, so the
# toy's stream joining does not make PipeWire rebuild its graph mid-recording.
E2E_MONITOR_LATENCY_MS=5

# A fresh session: runtime folder, home and nothing of the caller's desktop.
e2e_sound_session() {
    E2E_SOUND_DIR=$(mktemp -d "${TMPDIR:-/tmp}/vorta-sound.XXXXXX") || exit 1
    e2e_remove_at_exit "$E2E_SOUND_DIR"
    unset PULSE_SERVER PULSE_SINK PULSE_RUNTIME_PATH PULSE_COOKIE PIPEWIRE_REMOTE \
        PIPEWIRE_RUNTIME_DIR DBUS_SESSION_BUS_ADDRESS XDG_CONFIG_HOME XDG_STATE_HOME XDG_DATA_HOME \
        XDG_CACHE_HOME
    export XDG_RUNTIME_DIR=$E2E_SOUND_DIR/run HOME=$E2E_SOUND_DIR/home
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    mkdir -p "$HOME/.config/pulse"
    # A client of a server that is not there must not start one of its own.
    echo "autospawn = no" >"$HOME/.config/pulse/client.conf"
    # wireplumber's monitors of sound cards and cameras watch /dev and wake at
    # every close of /dev/null by any process of the machine (half a percent
    # of a core while another test's shell loops): noise, not the toy's cost.
    # The null sink needs none of them. (Read after the settings of
    # /usr/share/wireplumber/main.lua.d/50-*, before its 90-enable-all.)
    mkdir -p "$HOME/.config/wireplumber/main.lua.d"
    printf '%s = false\n' alsa_monitor.enabled v4l2_monitor.enabled libcamera_monitor.enabled \
        >"$HOME/.config/wireplumber/main.lua.d/51-no-device-monitors.lua"
    E2E_SERVER_LOG=$E2E_SOUND_DIR/server.log
}

# e2e_start_server NAME command...: starts one process of the server, logging
# into $E2E_SERVER_LOG, and keeps its pid.
e2e_start_server() {
    local name=$1
    shift
    "$@" >>"$E2E_SERVER_LOG.$name" 2>&1 </dev/null &
    e2e_track $!
    E2E_SERVER_PIDS+=($!)
}

# e2e_server_up what predicate...: waits for the predicate, or ends the script.
e2e_server_up() {
    local what=$1
    shift
    e2e_wait_for 20 "$@" && return 0
    echo "$what did not come up:" >&2
    tail -n 20 "$E2E_SERVER_LOG".* >&2
    exit 1
}

e2e_session_bus_is_up() { [ -s "$XDG_RUNTIME_DIR/bus.address" ]; }
e2e_pipewire_is_up() { pw-cli info 0 >/dev/null 2>&1; }
e2e_pulse_server_is_up() { pactl info >/dev/null 2>&1; }
# The session manager has published its settings and chosen our sink.
e2e_sink_is_default() {
    [ "$(pactl get-default-sink 2>/dev/null)" = "$E2E_SINK" ] || return 1
    [ "${E2E_SERVER:-}" = pulseaudio ] && return 0
    pw-metadata -n default 0 default.audio.sink 2>/dev/null | grep -q "\"name\":\"$E2E_SINK\""
}
# wireplumber publishes its "default" metadata (the default devices) early on.
e2e_session_manager_is_up() {
    pw-cli ls Metadata 2>/dev/null | grep -q 'metadata.name = "default"'
}

# PipeWire as a desktop runs it: its own session bus, pipewire, wireplumber
# and pipewire-pulse; a null sink E2E_SINK made the default.
e2e_start_pipewire() {
    e2e_sound_session
    e2e_start_session_bus
    e2e_start_pipewire_servers
}

e2e_start_session_bus() {
    dbus-daemon --session --nofork --nopidfile --address="unix:path=$XDG_RUNTIME_DIR/bus" \
        --print-address=3 3>"$XDG_RUNTIME_DIR/bus.address" >>"$E2E_SERVER_LOG.dbus" 2>&1 &
    E2E_SESSION_BUS_PID=$!
    e2e_track "$E2E_SESSION_BUS_PID"
    e2e_server_up "the session bus" e2e_session_bus_is_up
    DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$XDG_RUNTIME_DIR/bus.address")
    export DBUS_SESSION_BUS_ADDRESS
}

# The three processes of PipeWire in the session already made, the null sink
# the default; again after e2e_kill_sound_server.
e2e_start_pipewire_servers() {
    E2E_SERVER=pipewire
    e2e_start_server pipewire pipewire
    e2e_server_up pipewire e2e_pipewire_is_up
    e2e_start_server wireplumber wireplumber
    e2e_server_up wireplumber e2e_session_manager_is_up
    # pipewire-pulse looks for its folder, then makes it: a folder made in
    # between (seen once under load) ends it with "File exists".
    [ -d "$XDG_RUNTIME_DIR/pulse" ] || mkdir -m 700 "$XDG_RUNTIME_DIR/pulse"
    e2e_start_server pipewire-pulse pipewire-pulse
    e2e_server_up pipewire-pulse e2e_pulse_server_is_up
    pactl load-module module-null-sink "sink_name=$E2E_SINK" rate=48000 channels=1 >/dev/null ||
        { echo "no null sink" >&2; exit 1; }
    pactl set-default-sink "$E2E_SINK"
    e2e_server_up "the null sink as the default" e2e_sink_is_default
}

# PulseAudio 16 with a configuration of its own: the native protocol, a null
# sink E2E_SINK as the default, and whatever lines are given (for instance
# "load-module module-suspend-on-idle").
e2e_start_pulseaudio() {
    e2e_sound_session
    E2E_SERVER=pulseaudio
    local config="$E2E_SOUND_DIR/pulseaudio.pa" line
    {
        echo "load-module module-native-protocol-unix"
        echo "load-module module-null-sink sink_name=$E2E_SINK rate=48000 channels=1"
        echo "set-default-sink $E2E_SINK"
        for line in "$@"; do echo "$line"; done
    } >"$config"
    e2e_start_server pulseaudio pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
        --log-target=stderr -F "$config"
    e2e_server_up pulseaudio e2e_pulse_server_is_up
    e2e_server_up "the null sink as the default" e2e_sink_is_default
}

# Ends the server (and its session bus), for another to start.
e2e_stop_sound_server() {
    local pid
    for pid in "${E2E_SERVER_PIDS[@]}" ${E2E_SESSION_BUS_PID:+"$E2E_SESSION_BUS_PID"}; do
        kill -TERM "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    E2E_SERVER_PIDS=()
    E2E_SESSION_BUS_PID=
}

# ---- The server going away and coming back ----

# e2e_kill_sound_server [SIGNAL]: ends the server's processes at once (KILL
# unless told), as a crash does; the session and its bus stay, for
# e2e_start_pipewire_servers to start the server again.
e2e_kill_sound_server() {
    local pid
    for pid in "${E2E_SERVER_PIDS[@]}"; do kill "-${1:-KILL}" "$pid" 2>/dev/null; done
    for pid in "${E2E_SERVER_PIDS[@]}"; do wait "$pid" 2>/dev/null; done
    E2E_SERVER_PIDS=()
}

# e2e_record_monitor NAME: records what the null sink plays into recording
# NAME, until e2e_stop_monitor. Waits until the first samples have arrived.
e2e_record_monitor() {
    local pipe="$E2E_TMP/$1.pipe"
    rm -f "$pipe"
    mkfifo "$pipe"
    "$E2E_RECORDER" "$pipe" "$E2E_TMP/$1" 1 &
    E2E_RECORDER_PID=$!
    e2e_track "$E2E_RECORDER_PID"
    parecord "--device=$E2E_SINK.monitor" --raw --format=s16le --rate=48000 --channels=1 \
        "--latency-msec=$E2E_MONITOR_LATENCY_MS" >"$pipe" 2>"$E2E_TMP/$1.parecord.err" &
    E2E_MONITOR_PID=$!
    e2e_track "$E2E_MONITOR_PID"
    e2e_wait_for 10 e2e_recording_started "$1" || {
        echo "the monitor of $E2E_SINK gives no sound:" >&2
        cat "$E2E_TMP/$1.parecord.err" >&2
        exit 1
    }
}

# Ends the monitor's recording; the recorder keeps all it was handed.
e2e_stop_monitor() {
    kill -TERM "$E2E_MONITOR_PID" 2>/dev/null
    wait "$E2E_MONITOR_PID" 2>/dev/null
    wait "$E2E_RECORDER_PID" 2>/dev/null
}

# ---- What the toy and the server cost while idle ----

# "tid ns" for every thread of the given processes: its CPU time so far.
e2e_thread_times() {
    local pid task
    for pid in "$@"; do
        for task in "/proc/$pid/task/"*; do
            [ -r "$task/schedstat" ] && echo "${task##*/} $(cut -d' ' -f1 "$task/schedstat" 2>/dev/null)"
        done
    done
}

# How often the threads of a process were switched out: each a wakeup.
e2e_context_switches() {
    cat "/proc/$1/task/"*/status 2>/dev/null |
        awk '/^(non)?voluntary_ctxt_switches:/ { n += $2 } END { print n + 0 }'
}

e2e_threads() {
    local task
    for task in "/proc/$1/task/"*; do echo "${task##*/}"; done | paste -sd,
}

# e2e_cpu_used BEFORE AFTER: the CPU time (ns) between two e2e_thread_times
# lists. A thread that ended in between is left out: a server's idle worker
# threads end after a while of doing nothing (wireplumber's after 15 s).
e2e_cpu_used() {
    awk 'FNR == NR { before[$1] = $2; next } { used += $2 - ($1 in before ? before[$1] : 0) }
         END { printf "%d\n", used }' "$1" "$2"
}

# e2e_idle_figures SECONDS TOY_PID: prints "toy_percent T server_percent S
# wakeups_per_s W", the CPU use (% of one core) of the toy and of the
# server's processes together over SECONDS and how often the toy's threads
# woke, then each server process's share ("pipewire 0.004 ..."). Fails when a
# thread of the toy came or went meanwhile (the device opening or closing,
# whose time would be missed).
e2e_idle_figures() {
    local seconds=$1 toy=$2 times="$E2E_TMP/idle.times"
    local processes=("$toy" "${E2E_SERVER_PIDS[@]}") pid threads switches_before start_ns
    threads=$(e2e_threads "$toy")
    start_ns=$(date +%s%N)
    for pid in "${processes[@]}"; do e2e_thread_times "$pid" >"$times.$pid.before"; done
    switches_before=$(e2e_context_switches "$toy")
    sleep "$seconds"
    for pid in "${processes[@]}"; do e2e_thread_times "$pid" >"$times.$pid.after"; done
    local switches_after end_ns used=()
    switches_after=$(e2e_context_switches "$toy")
    end_ns=$(date +%s%N)
    [ "$(e2e_threads "$toy")" = "$threads" ] || return 1
    for pid in "${processes[@]}"; do
        used+=("$(cat "/proc/$pid/comm") $(e2e_cpu_used "$times.$pid.before" "$times.$pid.after")")
    done
    printf '%s\n' "${used[@]}" | awk -v w=$((switches_after - switches_before)) \
        -v ns=$((end_ns - start_ns)) '
        NR == 1 { toy = $2; next }
        { server += $2; shares = shares sprintf(" %s %.3f", $1, 100 * $2 / ns) }
        END {
            printf "toy_percent %.3f server_percent %.3f wakeups_per_s %.1f (%s )\n",
                100 * toy / ns, 100 * server / ns, w * 1e9 / ns, shares
        }'
}

# ---- What the server knows of the toy ----

# The toy's audio streams on PipeWire, one a line: "native" for one through
# PipeWire's own protocol, "pipewire-pulse" for one through pipewire-pulse.
e2e_toy_streams() {
    pw-dump 2>/dev/null | jq -r --argjson pid "$1" '
        (map(select(.type == "PipeWire:Interface:Client" and
                    .info.props["application.process.id"] == $pid)) | map({key: (.id | tostring),
            value: (.info.props["client.api"] // "native")}) | from_entries) as $clients |
        .[] | select(.type == "PipeWire:Interface:Node" and
                     .info.props["media.class"] == "Stream/Output/Audio") |
        $clients[.info.props["client.id"] | tostring] // empty'
}
e2e_toy_streams_natively() { [ "$(e2e_toy_streams "$1")" = native ]; }
e2e_toy_has_stream() { ! e2e_toy_has_no_stream "$1"; }
e2e_toy_has_no_stream() {
    if [ "$E2E_SERVER" = pulseaudio ]; then
        ! pactl list sink-inputs 2>/dev/null | grep -q "application.process.id = \"$1\""
    else
        [ -z "$(e2e_toy_streams "$1")" ]
    fi
}
