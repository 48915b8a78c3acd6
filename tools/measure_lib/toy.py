"""What every mode is handed (the toy, the number of runs, the helpers'
shell, the probes) and does alike with the toy: start it under a probe that
times the first picture, type into it under X11, end it with the quit
sequence, and read its recorded sounds."""

import os
import signal
import subprocess
import time
from dataclasses import dataclass

from . import e2e_shell
from . import processes

MEMORY_KEYS_COUNT = 1000
# Picture keys only: the letter, both stripes, the ellipse, the rectangle and
# the rings.
MEMORY_KEYS = ("13579G" * (MEMORY_KEYS_COUNT // 6 + 1))[:MEMORY_KEYS_COUNT]
IDLE_SECONDS = 10
LATENCY_SAMPLES = 20
QUIT = "???"
# Every note of the rising sweep and of the low trill lasts 75 ms.
NOTE_MS = 75
SWEEP_NOTES = 7


# The probes the tests build (tests/e2e/probes), by the variable the helpers
# and the modes find each in.
PROBES = {
    "VORTA_MEASURE_PROBE": "e2e_measure_probe",
    "VORTA_ANALYSE_AUDIO": "e2e_analyse_audio",
    "VORTA_SOUND_RECORDER": "e2e_sound_recorder",
    "VORTA_VIRTUAL_KEYBOARD": "e2e_virtual_keyboard",
    "VORTA_WAYLAND_FIRST_PICTURE": "e2e_wayland_first_picture",
    "VORTA_WAYLAND_KEY_TO_PICTURE": "e2e_wayland_key_to_picture",
    "VORTA_WAYLAND_OUTPUT_SHOT": "e2e_wayland_output_shot",
}
PROBES_DIR = "build/ci/tests/e2e/probes"


@dataclass
class Context:
    root: str
    vorta: str      # the toy, an absolute path
    runs: int
    shell: e2e_shell.Shell
    probes: dict    # path by the variable of PROBES
    tmp: str        # the helpers' E2E_TMP, removed at the end
    how: object     # document.Provenance


def environment(context, **overrides):
    """The helpers' exported environment, with some variables changed; None
    removes one."""
    env = e2e_shell.environment(context.shell)
    for name, value in overrides.items():
        if value is None:
            env.pop(name, None)
        else:
            env[name] = str(value)
    return env


def probe(context, name):
    return context.probes[name]


def started_under(command, env):
    """Runs a start-up probe (measure_probe start, wayland_first_picture),
    which starts the toy and prints "pid P first_picture_ms T" once the
    banner's red shows. Returns (pid, ms), or (None, what it said)."""
    result = subprocess.run(command, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, text=True)
    words = result.stdout.split()
    if len(words) >= 2 and words[0] == "pid":
        processes.track(int(words[1]))
    if result.returncode != 0 or len(words) != 4:
        return None, result.stdout.strip()
    return int(words[1]), float(words[3])


def x11_type(context, text, delay_ms):
    """xdotool typing into whatever has the X keyboard."""
    subprocess.run(["xdotool", "type", "--delay", str(delay_ms), "--", text],
                   env=environment(context), check=False)


def key_sent_ns(context, key):
    """Presses a key through XTest; the CLOCK_REALTIME ns it went out."""
    out = subprocess.run([probe(context, "VORTA_MEASURE_PROBE"), "key", key],
                         env=environment(context), capture_output=True, text=True)
    return int(out.stdout)


def quit_x11(context, pid):
    """The quit sequence under X11; True once the toy has ended (within 10
    s), else it is ended by SIGTERM."""
    x11_type(context, QUIT, 20)
    if processes.wait_for(10, lambda: processes.has_ended(pid), 0.1):
        return True
    processes.log("the toy did not quit")
    processes.send(pid, signal.SIGTERM)
    return False


def spawn_x11(context, name, **overrides):
    """The toy in the helpers' X session, its output in E2E_TMP/name.out;
    returns (process, its window's id), or (None, None) when no window came
    in front (the toy is ended then)."""
    toy = processes.spawn([context.vorta], environment(context, **overrides),
                          os.path.join(context.tmp, name + ".out"))
    window = e2e_shell.output(context.shell, "e2e_wait_window")
    if not window or not e2e_shell.succeeds(context.shell, "e2e_wait_for", 10,
                                            "e2e_window_is_in_front", window):
        processes.log(f"{name}: no window in front")
        processes.wait_exit(toy, 0)
        return None, None
    return toy, window


def quit_timed(context, process):
    """??? under X11 and the seconds from the third ? until the toy is seen
    to have ended by the tests' own e2e_wait_for (every 50 ms, each look a
    process of its own); None when it was still there 10 s later (it is
    killed then)."""
    x11_type(context, QUIT, 20)
    sent = time.monotonic()
    ended = e2e_shell.succeeds(context.shell, "e2e_wait_for", 10, "e2e_has_ended", process.pid)
    took = time.monotonic() - sent
    processes.wait_exit(process, 0)
    if not ended:
        processes.log("the toy did not quit")
        return None
    return took


def notes(context, recording):
    """The analyser's notes: (sound, length_ms) each."""
    _, text = e2e_shell.call(context.shell, "e2e_notes", recording)
    found = []
    for line in text.splitlines():
        words = line.split()
        # note N sound S start_ms T length_ms L frequency_hz F
        if words and words[0] == "note":
            found.append((int(words[3]), float(words[7])))
    return found


def onsets_ns(context, recording):
    """When each sound's first sample reached the recorder."""
    _, text = e2e_shell.call(context.shell, "e2e_onsets", recording)
    return [int(line) for line in text.split()]


def latencies_ms(sent_ns, onsets):
    """From each key to the first sample of the sound it made: a sound
    belongs to the last key sent before it began."""
    found = []
    for onset in onsets:
        before = [k for k in sent_ns if k <= onset]
        if before:
            found.append((onset - max(before)) / 1e6)
    return found


def now_ns():
    return time.time_ns()


def sleep_until_ns(deadline_ns):
    time.sleep(max(0.0, (deadline_ns - now_ns()) / 1e9))
