"""The default mode's sound on sound servers (VORTA_MEASURE_SERVERS,
"pipewire" unless set; also "pipewire-pulse" and "pulseaudio"), each a
session of its own with a null sink whose monitor is recorded
(tests/e2e/lib_sound_server.sh): the sweep and the trill while the device
is open, then idle from 8 s after the last sound (no recorder running), then
the sweep again after that pause."""

import os
import shutil
import time

from . import document
from . import e2e_shell
from . import figures
from . import processes
from . import toy

PAUSE_S = 8
# Past PulseAudio's stall after an open, as the toy is when played with.
SETTLE_S = 2.5
# The low trill's last note is the longer one: a note over 90 ms is that one.
LONG_NOTE_MS = 100
LONG_NOTE_FROM_MS = 90
NAMES = {"pipewire": "native PipeWire", "pipewire-pulse": "pipewire-pulse",
         "pulseaudio": "PulseAudio"}
# The targets hold for the toy's own choice, native PipeWire.
TARGETS = {"playing": "under 30", "after_pause": "under 60", "idle_both": "under 0.2",
           "wakeups": "under 10"}


def measure(context):
    """A section for each server measured."""
    sections = []
    for server in os.environ.get("VORTA_MEASURE_SERVERS", "pipewire").split():
        if server not in NAMES:
            processes.log(f"{server}: not a server this measures")
            continue
        if server == "pulseaudio" and not shutil.which("pulseaudio"):
            processes.log("pulseaudio: not installed (apt-get install pulseaudio; on a PipeWire "
                          "desktop it competes with pipewire-pulse for the session's sound socket)")
            continue
        e2e_shell.run(context.shell, "e2e_start_pulseaudio" if server == "pulseaudio"
                      else "e2e_start_pipewire")
        samples = {name: [] for name in ("first_note_error", "note_error", "playing",
                                          "after_pause", "idle_toy", "idle_server", "idle_both",
                                          "wakeups")}
        for run in range(1, context.runs + 1):
            measure_run(context, server, run, samples)
        e2e_shell.run(context.shell, "e2e_stop_sound_server")
        if samples["note_error"]:
            sections.append(section(context, server, samples))
    return sections


def measure_run(context, server, run, samples):
    processes.log(f"{server}, run {run} of {context.runs}")
    # Natively the toy's own choice of driver; else SDL's pulseaudio driver.
    driver = None if server == "pipewire" else "pulseaudio"
    process = toy.spawn_x11(context, f"{server}{run}", SDL_AUDIODRIVER=driver)[0]
    if process is None:
        return
    pid = process.pid
    if not e2e_shell.succeeds(context.shell, "e2e_wait_for", 10, "e2e_toy_has_stream", pid):
        processes.log(f"{server}, run {run}: the toy did not start playing")
        toy.quit_x11(context, pid)
        processes.wait_exit(process, 10)
        return
    time.sleep(SETTLE_S)
    last_sound = sounds(context, f"{server}{run}.playing", samples, "playing", ["2", "6"])
    time.sleep(max(0.0, PAUSE_S - (time.monotonic() - last_sound)))
    if e2e_shell.succeeds(context.shell, "e2e_toy_has_no_stream", pid):
        time.sleep(1)
        status, line = e2e_shell.call(context.shell, "e2e_idle_figures", toy.IDLE_SECONDS, pid)
        if status == 0:
            processes.log(f"{server}, run {run}, idle: {line.strip()}")
            # toy_percent T server_percent S wakeups_per_s W (shares)
            words = line.split()
            samples["idle_toy"].append(float(words[1]))
            samples["idle_server"].append(float(words[3]))
            samples["idle_both"].append(float(words[1]) + float(words[3]))
            samples["wakeups"].append(float(words[5]))
    else:
        processes.log(f"{server}, run {run}: the toy's stream stayed after the pause")
    sounds(context, f"{server}{run}.after_pause", samples, "after_pause", ["2"])
    toy.quit_x11(context, pid)
    processes.wait_exit(process, 10)


def sounds(context, recording, samples, latency, keys):
    """The keys' sounds on the server, recorded from the monitor: every
    note's error (the first note of each sound apart, where the server
    starts the stream) and each key's time to its first sample, into
    samples[latency]. Returns when the last sound was over (monotonic)."""
    e2e_shell.run(context.shell, "e2e_record_monitor", recording)
    sent = []
    for key in keys:
        sent.append(toy.key_sent_ns(context, key))
        time.sleep(0.8)
    e2e_shell.run(context.shell, "e2e_stop_monitor")
    last_sound = None
    for sound, length in toy.notes(context, recording):
        expected = LONG_NOTE_MS if length > LONG_NOTE_FROM_MS else toy.NOTE_MS
        kind = "first_note_error" if sound != last_sound else "note_error"
        samples[kind].append(abs(length - expected))
        last_sound = sound
    # The n-th sound heard is the n-th key's.
    for key_ns, onset in zip(sent, toy.onsets_ns(context, recording)):
        samples[latency].append((onset - key_ns) / 1e6)
    return time.monotonic()


def section(context, server, s):
    name = NAMES[server]
    targets = TARGETS if server == "pipewire" else {}

    def row(label, key, decimals):
        return [label, figures.figure(s[key], decimals), figures.spread(s[key], decimals),
                targets.get(key, "")]

    rows = [
        ["Note-length error, " + name + " (ms)", figures.figure(s["note_error"], 3),
         f"worst {figures.worst(s['note_error'], 3)}, first notes "
         f"{figures.worst(s['first_note_error'], 3)}", "within 0.1"],
        row(f"Key press to the sound's first sample, {name}, playing (ms)", "playing", 1),
        row(f"The same after a pause of {PAUSE_S} s (ms)", "after_pause", 1),
        row(f"Idle after a pause, toy + {name} (% of one core)", "idle_both", 3),
        row("of which the toy (% of one core)", "idle_toy", 3),
        row("Wakeups of the idle toy (per second)", "wakeups", 1),
    ]
    driver = "choosing its own driver" if server == "pipewire" else "on SDL's pulseaudio driver"
    lines = [document.made_by(context.how, f"the same toy under Xvfb and openbox {driver}, "
                                           f"{document.runs(context.runs)}."), ""]
    lines += document.table(["Figure", "Median", "Range", "Target"], rows)
    lines += ["", *document.bullets(NOTES.format(pause_s=PAUSE_S, idle_s=toy.IDLE_SECONDS))]
    if server == "pulseaudio":
        lines += document.bullets(PULSEAUDIO_NOTES)
    return document.Section(f"sound-server-{server}", f"## Sound through {name}", lines)


NOTES = """\
- The server runs in a session of its own with a null sink (`tests/e2e/lib_sound_server.sh`).
  Key to first sample runs from the key going out through XTest to the recorder of the sink's
  monitor being handed the sound's first sample, so it includes one fragment of the recorder's
  5 ms latency. The note-length error is every note's length against its own (75 ms, the
  trill's last 100 ms); the first note of each sound apart, where the stream starts.
- Idle is the CPU time of every thread (`schedstat`) of the toy and of the server's processes
  (pipewire, wireplumber and pipewire-pulse; or pulseaudio) over {idle_s} s from {pause_s} s after
  the last sound, with no recorder running, and the toy's context switches."""

PULSEAUDIO_NOTES = """\
- PulseAudio 16 is the `pulseaudio` package, which `tools/install-deps` leaves out: on a
  PipeWire desktop it competes with pipewire-pulse for the session's sound socket. Its null
  sink renders 2 s ahead while no stream plays, so a device opened then gets its second
  callback only when that block runs out: the first sound after a pause comes 0 to 2 s late on
  a null sink. The monitor's recorder, asking for 5 ms, keeps the sink's latency low and so
  hides that stall. PulseAudio's sink of a real card asks for a rewind when a stream wants
  less latency, so it should not stall there (untested: this machine has no sound card)."""
