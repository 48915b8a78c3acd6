"""The processes a measurement starts itself (the toy, the probes), each
ended by its id at the end however the measurement ends, and what /proc
tells of them.

The sessions (X server, compositor, sound server) belong to the helpers'
shell, which ends them; a toy belongs here, so that its end can be waited
for exactly rather than polled.
"""

import os
import select
import signal
import subprocess
import sys
import threading
import time

# Every process started or handed over here, by pid; a Popen where it is a
# child of ours.
STARTED = {}
ENDING_GRACE_S = 1.0


def log(text):
    """Progress and trouble go to standard error, as the tests' do."""
    print(text, file=sys.stderr, flush=True)


def spawn(command, env, output_path, stdin=subprocess.DEVNULL, **options):
    """Starts a command in the background, its standard output in
    output_path and its standard error beside it (output_path.err)."""
    with open(output_path, "wb") as out, open(output_path + ".err", "wb") as err:
        process = subprocess.Popen(command, env=env, stdin=stdin, stdout=out, stderr=err, **options)
    STARTED[process.pid] = process
    return process


def spawn_piped(command, env):
    """Starts a command that answers on its standard output, line by line."""
    process = subprocess.Popen(command, env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               bufsize=0)
    STARTED[process.pid] = process
    return process


def track(pid):
    """Keeps a process another one started (the probes start the toy) to be
    ended at the end."""
    STARTED.setdefault(pid, None)


def has_ended(pid):
    """Gone, or a zombie that nobody has waited for yet."""
    try:
        with open(f"/proc/{pid}/stat", encoding="ascii") as file:
            return file.read().rsplit(")", 1)[1].split()[0] == "Z"
    except (OSError, IndexError):
        return True


def wait_for(seconds, predicate, interval_s=0.05):
    """Polls until the predicate holds; False when it never did."""
    deadline = time.monotonic() + seconds
    while True:
        if predicate():
            return True
        if time.monotonic() >= deadline:
            return False
        time.sleep(interval_s)


def send(pid, signal_number):
    try:
        os.kill(pid, signal_number)
    except ProcessLookupError:
        pass


def wait_exit(process, seconds):
    """Waits for a child of ours; ends it when it is still there after
    `seconds`. Returns its exit status, or None when it had to be ended."""
    try:
        status = process.wait(timeout=seconds)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        status = None
    STARTED.pop(process.pid, None)
    return status


def wait_blocking(process, give_up_s):
    """Waits for a child of ours to end, in one blocking wait (Popen.wait
    with a timeout would poll); kills it when it is still there after
    give_up_s. True when it ended by itself."""
    watchdog = threading.Timer(give_up_s, process.kill)
    watchdog.start()
    started = time.monotonic()
    process.wait()
    watchdog.cancel()
    STARTED.pop(process.pid, None)
    return time.monotonic() - started < give_up_s


def end_all():
    """Ends every process started here that is still running: SIGTERM, then a
    moment, then SIGKILL."""
    for pid in STARTED:
        if not has_ended(pid):
            send(pid, signal.SIGCONT)
            send(pid, signal.SIGTERM)
    for pid, process in STARTED.items():
        wait_for(ENDING_GRACE_S, lambda: has_ended(pid))
        if not has_ended(pid):
            send(pid, signal.SIGKILL)
        if process is not None:
            process.wait()
    STARTED.clear()


def read_line(stream, seconds):
    """The next line of an unbuffered pipe, or None after `seconds`."""
    line = b""
    deadline = time.monotonic() + seconds
    while not line.endswith(b"\n"):
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([stream], [], [], left)[0]:
            return None
        byte = os.read(stream.fileno(), 1)
        if not byte:
            return None
        line += byte
    return line.decode().strip()


# ---- What /proc says ----

def status_kb(pid, field):
    """A "kB" line of /proc/<pid>/status: VmHWM (the peak resident memory),
    VmRSS."""
    with open(f"/proc/{pid}/status", encoding="ascii") as file:
        for line in file:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return None


def cpu_ticks(pid):
    """utime + stime, in clock ticks (os.sysconf("SC_CLK_TCK") a second)."""
    with open(f"/proc/{pid}/stat", encoding="ascii") as file:
        fields = file.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def threads(pid):
    try:
        return os.listdir(f"/proc/{pid}/task")
    except OSError:
        return []


def fd_count(pid):
    try:
        return len(os.listdir(f"/proc/{pid}/fd"))
    except OSError:
        return 0


def thread_cpu_ns(pid):
    """The CPU time so far of every thread still running (schedstat)."""
    total = 0
    for task in threads(pid):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat", encoding="ascii") as file:
                total += int(file.read().split()[0])
        except OSError:
            pass
    return total


def thread_switches(pid):
    """How often each thread was switched out, by thread id: each a wakeup."""
    switches = {}
    for task in threads(pid):
        try:
            with open(f"/proc/{pid}/task/{task}/status", encoding="ascii") as file:
                lines = file.readlines()
        except OSError:
            continue
        switches[task] = 0
        for line in lines:
            name, _, count = line.partition(":")
            if name in ("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches"):
                switches[task] += int(count)
    return switches


def switches_since(before, after):
    """The wakeups between two thread_switches; a thread that ended in
    between is left out, one that started counts whole."""
    return sum(n - before.get(task, 0) for task, n in after.items())


def context_switches(pid):
    return sum(thread_switches(pid).values())


def program_of(pid):
    """argv of a process, [] when it has gone."""
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as file:
            return [a.decode(errors="replace") for a in file.read().split(b"\0")[:-1]]
    except OSError:
        return []


def pids():
    return [int(name) for name in os.listdir("/proc") if name.isdigit()]
