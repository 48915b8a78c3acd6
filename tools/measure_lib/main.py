"""tools/measure: builds what it needs, starts the helpers' shell, runs one
mode and writes its sections of docs/figures.md."""

import os
import shlex
import subprocess
import sys

from . import desktop_gone
from . import document
from . import e2e_shell
from . import monitors
from . import power_keys
from . import processes
from . import scales
from . import sound_restart
from . import toy
from . import wayland
from . import x11

MODES = {
    "x11": x11,
    "wayland": wayland,
    "monitors": monitors,
    "scales": scales,
    "desktop-gone": desktop_gone,
    "power-keys": power_keys,
    "sound-restart": sound_restart,
}
DEFAULT_MODE = "x11"
DEFAULT_RUNS = 5

USAGE = f"""\
usage: tools/measure [{'|'.join(MODES)}] [path-to-vorta]

Measures the toy (the release build, built first, unless a path is given)
and writes the figures into {document.DOCUMENT} (VORTA_MEASURE_DOCUMENT names
another file), one section for each table, beside printing them. Modes:
  x11            (the default) under Xvfb with openbox, then on the sound
                 servers of VORTA_MEASURE_SERVERS ("pipewire" unless set;
                 also "pipewire-pulse" and "pulseaudio")
  wayland        in a headless sway, natively and through Xwayland, and the
                 CPU a picture key costs at the sizes of
                 VORTA_MEASURE_WAYLAND_SIZES ("1280x960 3840x2160" unless set)
  monitors       in a headless sway with one output and with two
  scales         in a headless sway on outputs of several scales, alone and
                 side by side (VORTA_MEASURE_SCALES: cases of WxH@S, the
                 outputs of a case joined by commas), against X11's pictures
  desktop-gone   how long the toy takes to end once its desktop has gone
  power-keys     start-up with and without the lock on the power keys
  sound-restart  the sound server going away and coming back, then
                 VORTA_MEASURE_CYCLES keys (300 unless set) one every 4 s
VORTA_MEASURE_RUNS sets the number of runs ({DEFAULT_RUNS} unless set)."""


def arguments(argv):
    """(mode, explicit path to the toy or None); exits on a wrong call."""
    words = list(argv)
    if any(w in ("-h", "--help") for w in words):
        print(USAGE)
        sys.exit(0)
    mode = words.pop(0) if words and words[0] in MODES else DEFAULT_MODE
    if len(words) > 1 or (words and not os.access(words[0], os.X_OK)):
        print(USAGE, file=sys.stderr)
        sys.exit(2)
    return mode, (words[0] if words else None)


def command_line(argv, mode):
    """The command as the document quotes it, with the settings that
    changed what was measured."""
    settings = [f"{name}={shlex.quote(os.environ[name])}" for name in MODES[mode].SETTINGS
                if name in os.environ]
    return " ".join(settings + ["tools/measure"] + [shlex.quote(a) for a in argv])


def build(root, *arguments):
    subprocess.run(["cmake", "--preset", arguments[0]], cwd=root, check=True,
                   stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", "--preset", *arguments], cwd=root, check=True,
                   stdout=subprocess.DEVNULL)


def main(argv):
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    # A path to the toy is taken from the top of the checkout, as the tests take theirs.
    os.chdir(root)
    mode, explicit_toy = arguments(argv)
    subprocess.run(["tools/install-deps", "test"], cwd=root, check=True)
    vorta = explicit_toy
    if vorta is None:
        build(root, "release")
        vorta = "build/release/src/control/vorta"
    vorta = os.path.abspath(vorta)
    # The probes are built with the tests.
    build(root, "ci", "--target", "e2e_probes")
    probes = {name: os.path.join(root, toy.PROBES_DIR, program)
              for name, program in toy.PROBES.items()}
    runs = int(os.environ.get("VORTA_MEASURE_RUNS", DEFAULT_RUNS))
    how = document.provenance(root, command_line(argv, mode), explicit_toy)
    build_dir = os.path.join(root, "build")
    shell = e2e_shell.start(root, vorta, build_dir, {**os.environ, **probes})
    try:
        context = toy.Context(root, vorta, runs, shell, probes,
                              e2e_shell.value(shell, "E2E_TMP"), how)
        sections = MODES[mode].measure(context)
    except e2e_shell.ShellEnded as ended:
        # The helper said why on standard error.
        processes.log(f"tools/measure {mode}: {ended}")
        return 1
    finally:
        processes.end_all()
        e2e_shell.close(shell)
    for section in sections:
        print("\n" + document.render(section), end="")
    path = os.environ.get("VORTA_MEASURE_DOCUMENT", os.path.join(root, document.DOCUMENT))
    document.write(path, sections)
    processes.log(f"written into {path}: " + ", ".join(s.key for s in sections))
    return 0
