"""tools/measure (the default mode): the toy in a real 1024 x 768 window
under Xvfb with openbox, then its sound on the sound servers
(sound_servers.py)."""

import os
import subprocess
import time

from . import document
from . import e2e_shell
from . import figures
from . import processes
from . import sound_servers
from . import toy

SETTINGS = ("VORTA_MEASURE_RUNS", "VORTA_MEASURE_SERVERS")
FLOOD_PRESSES = 300


def measure(context):
    shell = context.shell
    e2e_shell.run(shell, "e2e_start_x")
    samples = {name: [] for name in ("startup_ms", "idle_percent", "hwm_kb", "enter_ms",
                                      "flood_quit_s", "note_error_ms", "sound_latency_ms")}
    for run in range(1, context.runs + 1):
        processes.log(f"run {run} of {context.runs}")
        if not pictures_idle_memory(context, run, samples):
            continue
        flood(context, run, samples)
        sound(context, run, samples)
    servers = sound_servers.measure(context)
    return [section(context, samples)] + servers


def pictures_idle_memory(context, run, samples):
    """Start-up, CPU while waiting for a key, key to picture and memory; False
    when the toy did not start."""
    env = toy.environment(context, SDL_AUDIODRIVER="dummy")
    pid, startup = toy.started_under([toy.probe(context, "VORTA_MEASURE_PROBE"), "start",
                                      context.vorta], env)
    if pid is None:
        processes.log(f"run {run}: no first picture ({startup})")
        return False
    samples["startup_ms"].append(startup)
    time.sleep(1)
    before = processes.cpu_ticks(pid)
    time.sleep(toy.IDLE_SECONDS)
    ticks = processes.cpu_ticks(pid) - before
    samples["idle_percent"].append(100 * ticks / os.sysconf("SC_CLK_TCK") / toy.IDLE_SECONDS)
    latency = subprocess.run([toy.probe(context, "VORTA_MEASURE_PROBE"), "enter-latency",
                              str(toy.LATENCY_SAMPLES)], env=env, capture_output=True, text=True)
    samples["enter_ms"] += [float(ms) for ms in latency.stdout.split()]
    toy.x11_type(context, toy.MEMORY_KEYS, 4)
    time.sleep(1)
    samples["hwm_kb"].append(processes.status_kb(pid, "VmHWM"))
    toy.quit_x11(context, pid)
    return True


def flood(context, run, samples):
    """The parent's way out: ??? typed once, right after a flood of the
    rising sweep's key, until the window is gone."""
    process, window = toy.spawn_x11(context, f"flood{run}", SDL_AUDIODRIVER="dummy")
    if process is None:
        processes.log(f"run {run}: the flood run did not start")
        return
    toy.x11_type(context, "2" * FLOOD_PRESSES, 3)
    toy.x11_type(context, toy.QUIT, 20)
    sent = time.monotonic()
    for _ in range(2000):
        if not e2e_shell.succeeds(context.shell, "e2e_window_is_viewable", window):
            break
        time.sleep(0.005)
    samples["flood_quit_s"].append(time.monotonic() - sent)
    processes.wait_exit(process, 10)


def sound(context, run, samples):
    """The rising sweep (7 notes of 75 ms) and the low trill (6) on SDL's
    disk driver, which writes into the recorder."""
    recording = f"sound{run}"
    e2e_shell.run(context.shell, "e2e_record_disk_audio", recording)
    recorder = e2e_shell.value(context.shell, "E2E_RECORDER_PID")
    process = processes.spawn([context.vorta], toy.environment(context),
                              os.path.join(context.tmp, recording + ".out"))
    if not e2e_shell.output(context.shell, "e2e_wait_window") or not e2e_shell.succeeds(
            context.shell, "e2e_wait_for", 10, "e2e_recording_started", recording):
        processes.log(f"run {run}: the sound run did not start")
        processes.wait_exit(process, 0)
        return
    time.sleep(0.5)
    sent = []
    for key in ("2", "6"):
        sent.append(toy.key_sent_ns(context, key))
        time.sleep(0.8)
    toy.quit_x11(context, process.pid)
    processes.wait_exit(process, 10)
    e2e_shell.run(context.shell, "e2e_stop_recording", recorder)
    samples["note_error_ms"] += [abs(length - toy.NOTE_MS)
                                 for _, length in toy.notes(context, recording)]
    samples["sound_latency_ms"] += toy.latencies_ms(sent, toy.onsets_ns(context, recording))


def section(context, samples):
    s = samples

    def row(label, values, decimals, target="", scale=1.0):
        return [label, figures.figure(values, decimals, scale),
                figures.spread(values, decimals, scale), target]

    rows = [
        row("Start-up to the first picture (ms)", s["startup_ms"], 1, "under 100"),
        row(f"CPU while waiting for a key, {toy.IDLE_SECONDS} s (% of one core)",
            s["idle_percent"], 2, "under 0.5"),
        row(f"Peak resident memory after {toy.MEMORY_KEYS_COUNT} keys (MB)", s["hwm_kb"], 1,
            "under 40", 1024),
        row("Key press (Enter) to picture shown (ms)", s["enter_ms"], 2),
        row(f"??? typed at once after {FLOOD_PRESSES} presses, to the window gone (s)",
            s["flood_quit_s"], 2, "within a response and 0.5 s"),
        ["Note-length error, disk driver (ms)", figures.figure(s["note_error_ms"], 3),
         f"worst {figures.worst(s['note_error_ms'], 3)}", "within 0.1"],
        row("Key press to the sound's first sample, disk driver (ms)", s["sound_latency_ms"], 1,
            "under 30"),
    ]
    tick_ms = 1000 / os.sysconf("SC_CLK_TCK")
    lines = [document.made_by(context.how, f"the toy in a real 1024 × 768 window under Xvfb "
                                           f"with openbox, {document.runs(context.runs)}."), ""]
    lines += document.table(["Figure", "Median", "Range", "Target"], rows)
    notes = NOTES.format(tick_ms=tick_ms,
                         idle_s=toy.IDLE_SECONDS, keys=toy.MEMORY_KEYS_COUNT,
                         presses=FLOOD_PRESSES, samples=toy.LATENCY_SAMPLES)
    lines += ["", *document.bullets(notes)]
    return document.Section("x11", "## Under X11 (Xvfb and openbox)", lines)


NOTES = """\
- Start-up runs from just before the program is started (the X server already up) until the
  banner's bright red is on the X server's screen, polled with `XGetImage`. It swings with the
  machine's load; nearly all of it is SDL's video start-up and the window manager making the
  window fullscreen (the help-only run, which loads the same libraries, is among the figures
  from runs of their own below).
- CPU while waiting is `utime + stime` of `/proc/<pid>/stat` (in steps of {tick_ms:.0f} ms) over
  {idle_s} s from 1 s after the first picture, on SDL's dummy audio driver; the device closes 3 s
  after it opened with no sound, so the window holds 2 s of its thread filling buffers.
- Memory is `VmHWM` of `/proc/<pid>/status` after {keys} picture keys.
- The way out: {presses} presses of the rising sweep's key (525 ms a response) typed as fast as
  xdotool goes, then `???` once; from the third `?` until the window is gone. The buffer lets
  the three marks through ahead of the 15 waiting presses, so it takes what is left of the sweep
  then playing.
- Key to picture: a picture key paints, then Enter goes out through XTest and the time until a
  painted pixel is black on the X server's screen is taken, {samples} times per run.
- The sound figures come from the sound tests' recorder and analyser
  (`tests/e2e/probes/sound_recorder.cpp`, `analyse_audio.cpp`): the length of every note of the
  rising sweep and the low trill against its 75 ms, and the time from the key going out to the
  recorder being handed the sound's first sample. On SDL's disk driver that is the device
  writing it."""
