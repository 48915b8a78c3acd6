"""tools/measure sound-restart: the sound server going away and coming
back, in a PipeWire session of its own with a null sink whose monitor is
recorded (tests/e2e/lib_sound_server.sh), the toy under Xvfb with openbox
choosing its driver itself. Each run:

- before: the toy started 10 s before the server, then a key;
- idle: the device closed, the server stopped (SIGTERM), started again 6 s
  later, then a key;
- mid-sound: the server ended (SIGKILL, then SIGTERM) 0.2 s into the rising
  sweep, started again 6 s after the toy said so, then a key;
- flood: 10,000 keys as fast as xdotool types, half of them sounds, then
  ??? at once; and again without ???, for the toy's fds and threads once
  the responses are over and the device is closed.

Then, once, the open/close cycle: VORTA_MEASURE_CYCLES keys (300 unless
set), one every 4 s, so that every key opens the sound device again, all of
it recorded: the sounds heard, whole (all 7 notes) and exact (every note
within 0.1 ms), key to first sample, and before every key the toy's RSS,
fds and threads. VORTA_MEASURE_RUNS=0 measures the cycle alone."""

import os
import time

from . import document
from . import e2e_shell
from . import figures
from . import processes
from . import toy

SETTINGS = ("VORTA_MEASURE_RUNS", "VORTA_MEASURE_CYCLES")
BEFORE_S = 10
GONE_S = 5
# Counted from a second after the loss has been dealt with.
GONE_SETTLE_S = 1
# Past PulseAudio's stall after an open, as when played with.
SETTLE_S = 2.5
MID_SWEEP_S = 0.2
HEARD_S = 0.9
FLOOD_KEYS = 10000
CASES = {
    "before": f"Toy started {BEFORE_S} s before the server",
    "idle": f"Server stopped while idle (SIGTERM), back {GONE_S + GONE_SETTLE_S} s later",
    "mid-sound-KILL": "Server ended in the middle of a sweep (SIGKILL), back "
                      f"{GONE_S + GONE_SETTLE_S} s after the toy said so",
    "mid-sound-TERM": "The same with SIGTERM",
}
FIGURES = ("back", "key", "wait", "wakeups", "quit", "gone_fds", "gone_threads")

DEFAULT_CYCLES = 300
CYCLE_S = 4
EXACT_MS = 0.1
# RSS grows over the first cycles as the allocator settles; the slope after.
SLOPE_AFTER_CYCLES = 25


def measure(context):
    e2e_shell.run(context.shell, "e2e_start_x")
    samples = {case: {name: [] for name in FIGURES} for case in (*CASES, "flood")}
    after_flood = []
    for run in range(1, context.runs + 1):
        processes.log(f"sound-restart: run {run} of {context.runs}")
        case_before(context, run, samples["before"])
        case_gone(context, "idle", "TERM", run, samples["idle"])
        for signal_name in ("KILL", "TERM"):
            case_gone(context, f"mid-sound-{signal_name}", signal_name, run,
                      samples[f"mid-sound-{signal_name}"])
        flood(context, run, samples["flood"], after_flood)
    if context.runs == 0:
        e2e_shell.run(context.shell, "e2e_start_pipewire")
    cycles = measure_cycles(context)
    e2e_shell.run(context.shell, "e2e_stop_sound_server")
    sections = [section(context, samples, after_flood)] if context.runs > 0 else []
    return sections + ([cycles_section(context, cycles)] if cycles else [])


def spawn(context, name):
    """The toy choosing its own driver, its window in front; None when no
    window came."""
    return toy.spawn_x11(context, f"sr-{name}", SDL_AUDIODRIVER=None)[0]


def said(context, name, start):
    """The toy said a line starting so on standard error."""
    with open(os.path.join(context.tmp, f"sr-{name}.out.err"), encoding="utf-8",
              errors="replace") as file:
        return any(line.startswith("vorta: " + start) for line in file)


def wait_said(context, name, start):
    if not processes.wait_for(10, lambda: said(context, name, start)):
        processes.log(f"{name}: no line")


def quit_time(context, process, found):
    found.append(toy.quit_timed(context, process))


def while_gone(context, process, seconds, found):
    """The toy's wakeups a second over `seconds`, and its fds and threads
    then."""
    started = time.monotonic()
    before = processes.thread_switches(process.pid)
    time.sleep(seconds)
    woke = processes.switches_since(before, processes.thread_switches(process.pid))
    found["wakeups"].append(woke / (time.monotonic() - started))
    found["gone_fds"].append(processes.fd_count(process.pid))
    found["gone_threads"].append(len(processes.threads(process.pid)))


def back(context, case, run, found):
    """The server starts again, then a key as soon as the monitor's recorder
    hears: from the server back (the null sink the default again) and from
    the key to the first sample of the key's sweep, heard whole."""
    e2e_shell.run(context.shell, "e2e_start_pipewire_servers")
    back_ns = toy.now_ns()
    recording = f"sr-{case}-{run}"
    e2e_shell.run(context.shell, "e2e_record_monitor", recording)
    key_ns = toy.key_sent_ns(context, "2")
    time.sleep(HEARD_S)
    e2e_shell.run(context.shell, "e2e_stop_monitor")
    onsets = toy.onsets_ns(context, recording)
    notes = len(toy.notes(context, recording))
    processes.log(f"{case}, run {run}: {notes} of {toy.SWEEP_NOTES} notes heard")
    if onsets and notes == toy.SWEEP_NOTES:
        found["back"].append((onsets[0] - back_ns) / 1e6)
        found["key"].append((onsets[0] - key_ns) / 1e6)
        found["wait"].append((key_ns - back_ns) / 1e6)
    else:
        found["back"].append(None)


def case_before(context, run, found):
    """The toy started with no server, which comes 10 s later."""
    e2e_shell.run(context.shell, "e2e_stop_sound_server")
    e2e_shell.run(context.shell, "e2e_sound_session")
    e2e_shell.run(context.shell, "e2e_start_session_bus")
    name = f"before{run}"
    process = spawn(context, name)
    if process is None:
        return
    wait_said(context, name, "no sound")
    while_gone(context, process, BEFORE_S, found)
    back(context, "before", run, found)
    quit_time(context, process, found["quit"])


def case_gone(context, case, signal_name, run, found):
    """The server ended while idle or in the middle of the sweep."""
    name = f"{case}{run}"
    process = spawn(context, name)
    if process is None:
        return
    pid = process.pid
    e2e_shell.run(context.shell, "e2e_wait_for", 10, "e2e_toy_has_stream", pid)
    time.sleep(SETTLE_S)
    idle = case == "idle"
    if idle:
        e2e_shell.run(context.shell, "e2e_wait_for", 10, "e2e_toy_has_no_stream", pid)
    else:
        toy.key_sent_ns(context, "2")
        time.sleep(MID_SWEEP_S)
    e2e_shell.run(context.shell, "e2e_kill_sound_server", signal_name)
    # Counted once the loss has been dealt with: the line said, the driver
    # stopped. While idle the device is closed and nothing is said.
    if not idle:
        wait_said(context, name, "no sound")
    time.sleep(GONE_SETTLE_S)
    while_gone(context, process, GONE_S, found)
    back(context, case, run, found)
    quit_time(context, process, found["quit"])


def flood(context, run, found, after_flood):
    keys = "21" * (FLOOD_KEYS // 2)
    process = spawn(context, f"flood{run}")
    if process is None:
        return
    toy.x11_type(context, keys, 0)
    quit_time(context, process, found["quit"])
    process = spawn(context, f"flood-idle{run}")
    if process is None:
        return
    toy.x11_type(context, keys, 0)
    if e2e_shell.succeeds(context.shell, "e2e_wait_for", 60, "e2e_toy_has_no_stream",
                          process.pid):
        after_flood.append((processes.fd_count(process.pid),
                            len(processes.threads(process.pid))))
    else:
        processes.log(f"flood, run {run}: the device stayed open")
    quit_time(context, process, [])


def section(context, samples, after_flood):
    rows = []
    for case, label in CASES.items():
        s = samples[case]
        rows.append([label, figures.with_spread(s["back"], 1), figures.with_spread(s["key"], 1),
                     figures.with_spread(s["wakeups"], 2), figures.with_spread(s["quit"], 3)])
    rows.append([f"{FLOOD_KEYS:,} keys as fast as xdotool types, half of them sounds, then `???`",
                 "", "", "", figures.with_spread(samples["flood"]["quit"], 3)])
    lines = [document.made_by(context.how, "the toy (choosing its own driver, so SDL's pipewire "
                              "driver) in a PipeWire session of its own with a null sink, "
                              f"{document.runs(context.runs)}."), ""]
    lines += document.table(["Case", "Server back to the next sound's first sample (ms)",
                             "Key to its first sample (ms)",
                             "Wakeups of the toy while the server is gone (per second)",
                             "`???` to the toy gone (s)"], rows)
    lines += ["", *document.bullets(notes(samples, after_flood))]
    return document.Section("sound-restart", "## When the sound server goes away and comes back",
                            lines)


def notes(samples, after_flood):
    gone = [samples[case] for case in CASES]
    tries = sum(len(s["back"]) for s in gone)
    whole = sum(1 for s in gone for b in s["back"] if b is not None)
    held = "; ".join(f"{figures.distinct(samples[case]['gone_threads'])} and "
                     f"{figures.distinct(samples[case]['gone_fds'])} {when}"
                     for case, when in GONE_CASES.items())
    after_flood_fds = figures.distinct(f for f, _ in after_flood) or figures.NOT_MEASURED
    after_flood_threads = figures.distinct(t for _, t in after_flood) or figures.NOT_MEASURED
    return NOTES.format(
        wait_ms=figures.figure([w for s in gone for w in s["wait"]], 0), whole=whole,
        tries=tries, notes=toy.SWEEP_NOTES, held=held, gone_s=GONE_S, settle_s=GONE_SETTLE_S,
        before_s=BEFORE_S, after_fds=after_flood_fds, after_threads=after_flood_threads)


# What the toy holds while the server is gone, by case.
GONE_CASES = {
    "before": "when it started before the server",
    "mid-sound-KILL": "after the server ended mid-sweep (SIGKILL)",
    "idle": "when the server stopped while the device was closed, with nothing to notice",
}

NOTES = """\
- "Server back" runs from the null sink being the default again until the monitor's recorder is
  handed the first sample of the next key's rising sweep; the key goes out as soon as the
  recorder hears, {wait_ms} ms (median) after the server is back, so the rest is the key's own
  time. {whole} of those {tries} sweeps were heard with all their {notes} notes (a sweep not
  heard whole counts as never).
- A lost device is noticed 2.5 s after its last callback on SDL's pipewire driver, which tells
  nothing else; on its pulseaudio driver at once. Then the device is closed and SDL's audio part
  stopped. The toy's threads and fds while the server is gone: {held}. Its wakeups are the
  context switches of all its threads over {gone_s} s, from {settle_s} s after the
  `vorta: no sound` line or the server's stop (over {before_s} s from the line, when the toy
  started first). A try with no server is made at a key, at most once every 2 s.
- `???` runs from the third `?` typed until the toy's process is seen to have ended by the
  end-to-end tests' `e2e_wait_for`, which looks every 50 ms, each look a process of its own: most
  of a figure near 0.07 s is that wait. After a flood it takes what is left of the response then playing;
  afterwards, once the responses are over and the device is closed, the toy has {after_fds} fds
  and {after_threads} threads."""


# ---- The open/close cycle ----

def measure_cycles(context):
    """What the cycle found, or None when no cycle was asked for or the toy
    did not start."""
    cycles = int(os.environ.get("VORTA_MEASURE_CYCLES", DEFAULT_CYCLES))
    if cycles <= 0:
        return None
    process = toy.spawn_x11(context, "sr-cycles", SDL_AUDIODRIVER=None)[0]
    if process is None:
        return None
    pid = process.pid
    e2e_shell.run(context.shell, "e2e_wait_for", 10, "e2e_toy_has_no_stream", pid)
    e2e_shell.run(context.shell, "e2e_record_monitor", "sr-cycles")
    between_keys = []  # (cycle, RSS kB, fds, threads)
    sent = []
    next_ns = toy.now_ns()
    for cycle in range(1, cycles + 1):
        between_keys.append((cycle, processes.status_kb(pid, "VmRSS"), processes.fd_count(pid),
                             len(processes.threads(pid))))
        sent.append(toy.key_sent_ns(context, "2"))
        next_ns += CYCLE_S * 1_000_000_000
        toy.sleep_until_ns(next_ns)
    e2e_shell.run(context.shell, "e2e_stop_monitor")
    toy.quit_timed(context, process)
    return {"between_keys": between_keys, "notes": toy.notes(context, "sr-cycles"),
            "latency_ms": toy.latencies_ms(sent, toy.onsets_ns(context, "sr-cycles"))}


def sounds_heard(notes):
    """(sounds heard, of them whole, of those exact, the worst note of the
    whole ones in ms)."""
    errors_by_sound = {}
    for sound, length in notes:
        errors_by_sound.setdefault(sound, []).append(abs(length - toy.NOTE_MS))
    whole = [errors for errors in errors_by_sound.values() if len(errors) == toy.SWEEP_NOTES]
    exact = [errors for errors in whole if max(errors) <= EXACT_MS]
    worst = max((max(errors) for errors in whole), default=0.0)
    return len(errors_by_sound), len(whole), len(exact), worst


def cycles_section(context, found):
    rows = found["between_keys"]
    heard, whole, exact, worst = sounds_heard(found["notes"])
    growth = figures.slope([(cycle, rss) for cycle, rss, _, _ in rows
                            if cycle > SLOPE_AFTER_CYCLES])
    text = SUMMARY.format(
        cycles=len(rows), cycle_s=CYCLE_S, heard=heard, whole=whole, notes=toy.SWEEP_NOTES,
        exact=exact, exact_ms=EXACT_MS, worst=worst,
        latency=figures.figure(found["latency_ms"], 1),
        latency_range=figures.spread(found["latency_ms"], 1),
        fds=figures.distinct(fds for _, _, fds, _ in rows),
        threads=figures.distinct(threads for _, _, _, threads in rows),
        rss_first=figures.number(rows[0][1], 1, 1024),
        rss_last=figures.number(rows[-1][1], 1, 1024),
        growth="n/a" if growth is None else f"{growth:+.2f}", after=SLOPE_AFTER_CYCLES)
    lines = [document.made_by(context.how, f"{len(rows)} keys one every {CYCLE_S} s, the whole "
                              "of it recorded once, in the same session."), "",
             *document.bullets(text)]
    return document.Section("sound-cycles", "## The sound device opened and closed at every key",
                            lines)


SUMMARY = """\
- {cycles} keys one every {cycle_s} s, so that each opens the device again: {heard} sounds heard,
  {whole} of them with all {notes} notes and {exact} of those with every note within
  {exact_ms} ms of its 75 (the worst {worst:.3f} ms: a note ends when the program's thread runs,
  on a machine shared with other work).
- Key to first sample {latency} ms median ({latency_range}).
- Before every key the toy had {fds} fds and {threads} threads; its RSS was {rss_first} MB
  before the first and {rss_last} MB before the last, {growth} kB a cycle after the first
  {after}."""
