#!/usr/bin/env python3
"""Measures the real tambrel.exe under Wine against minimal 10 Hz samplers, on a private X display.

    bench/wine/bench.py [--windows-build build/windows] [--work build/bench-wine] [--rounds 5]
                        [--starts 3] [--seconds 10]

The yardsticks (baseline/Sampler.cpp, built here with mingw-w64) read the pointer and one pixel
and set three texts and a swatch ten times a second: "sampler" sets them on every tick, "lean"
only when they change. The programs run one after the other, alternating, for a number of rounds
under the same Wine; each round measures for each:
  - start-up: from the launch until X shows the window with its final caption (warm Wine, its
    desktop process kept running), the median of all starts;
  - resident memory once it samples;
  - CPU while the pointer rests outside the window, and while it moves every 100 ms outside it,
    of the program's process alone and with wineserver and Xvfb counted.
Printed: the median of the rounds for each, and tambrel's ratio to each yardstick.
"""

import argparse
import ctypes
import statistics
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tests" / "e2e"))
sys.dont_write_bytecode = True  # no __pycache__ in the source tree

from harness import Desktop, Failure, Program, _stop, create_prefix, remove_prefix, wait_until  # noqa: E402

MINGW = "x86_64-w64-mingw32-g++-posix"
REST = (100, 900)  # below both windows


def cpu_seconds(pid):
    """CPU time of the process's threads, to the nanosecond (/proc's stat counts in 10 ms steps)."""
    total = 0
    for task in Path(f"/proc/{pid}/task").iterdir():
        try:
            total += int((task / "schedstat").read_text().split()[0])
        except OSError:
            continue  # the thread ended meanwhile
    return total / 1e9


def resident_kib(pid):
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("VmRSS:"):
            return int(line.split()[1])
    return 0


def wineserver_of(prefix):
    """The wineserver serving `prefix`: other Wine users on this machine have their own."""
    wanted = f"WINEPREFIX={prefix}".encode()
    for proc in Path("/proc").iterdir():
        try:
            if (proc / "comm").read_text().startswith("wineserver") and wanted in (proc / "environ").read_bytes().split(b"\0"):
                return int(proc.name)
        except OSError:
            continue
    return None


def build_baseline(work, lean=False):
    source = Path(__file__).resolve().parent / "baseline" / "Sampler.cpp"
    exe = work / "baseline" / ("lean.exe" if lean else "sampler.exe")
    if not exe.exists() or exe.stat().st_mtime < source.stat().st_mtime:
        exe.parent.mkdir(parents=True, exist_ok=True)
        subprocess.run([MINGW, "-std=c++20", "-Os", "-DUNICODE", "-D_UNICODE", *(["-DLEAN"] if lean else []),
                        "-municode", "-mwindows", "-static", "-s", "-o", str(exe), str(source)], check=True)
    return exe


def subjects(windows_build, work):
    """The two samplers and tambrel.exe, each run from a folder of its own."""
    return [Baseline("sampler", build_baseline(work), work / "run-sampler"),
            Baseline("lean", build_baseline(work, lean=True), work / "run-lean"),
            Tambrel(windows_build, work / "run-tambrel")]


class Pointer:
    """Moves the X pointer in-process: a tool started per move would be the busiest process."""

    def __init__(self, display):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x11.XWarpPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong] + [ctypes.c_int] * 2 + \
                                         [ctypes.c_uint] * 2 + [ctypes.c_int] * 2
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.display = self.x11.XOpenDisplay(display.encode())
        if not self.display:
            raise Failure(f"cannot open display {display}")
        self.root = self.x11.XDefaultRootWindow(self.display)

    def move(self, x, y):
        self.x11.XWarpPointer(self.display, 0, self.root, 0, 0, 0, 0, x, y)
        self.x11.XFlush(self.display)

    def close(self):
        self.x11.XCloseDisplay(self.display)


def moving_path(step):
    """A walk along the bottom of the screen, where the position texts have 2, 3 and 4 digits."""
    return 20 + (step * 173) % 1200, 930 + (step * 7) % 80


class Subject:
    """One program under measurement: how to start it, when it has shown, how to start its sampling."""

    def __init__(self, name, caption):
        self.name, self.caption = name, caption
        self.process = None

    def start(self, desktop):
        self.prepare(desktop)
        started = time.monotonic()
        self.launch()
        wait_until(f"the {self.name} window",
                   lambda: desktop.run(["xdotool", "search", "--onlyvisible", "--name", self.caption]),
                   timeout=60, interval=0.01)
        return time.monotonic() - started


class Baseline(Subject):
    def __init__(self, name, exe, folder):
        super().__init__(name, r"^Sampler$")
        self.exe, self.folder = exe, folder

    def prepare(self, desktop):
        self.desktop = desktop
        self.folder.mkdir(parents=True, exist_ok=True)

    def launch(self):
        self.process = self.desktop.spawn(["wine", str(self.exe)], cwd=self.folder, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)

    def sample(self, desktop):
        pass  # it samples from the start

    def close(self):
        _stop(self.process)


class Tambrel(Subject):
    def __init__(self, windows_build, folder):
        super().__init__("tambrel", r"^Tambrel v3\.5 ")
        self.windows_build, self.folder = windows_build, folder
        self.program = None

    def prepare(self, desktop):
        self.program = Program(desktop, self.windows_build, self.folder)

    def launch(self):
        self.process = self.program.start().process

    def sample(self, desktop):
        # The start focuses a field, which stops sampling; the pointer over the window's surface starts it.
        window = self.program.wait_shown()
        desktop.move(window.client[0] + window.client[2] - 4, window.client[1] + window.client[3] - 4)
        time.sleep(0.5)
        bottom = window.rect[1] + window.rect[3]
        if bottom >= min(REST[1], moving_path(0)[1]) - 30:
            raise Failure(f"the window reaches y={bottom}: the pointer's rest and walk would be over it")

    def close(self):
        self.program.close()


def measure(subject, desktop, pointer, starts, seconds):
    """One round for one program: its start-up times, memory and CPU, and then it is closed."""
    times = []
    for attempt in range(starts):
        times.append(subject.start(desktop))
        if attempt + 1 < starts:
            subject.close()
    subject.sample(desktop)
    desktop.move(*REST)
    # Past the two captures of a new spot (2.2 s each at the default delay), into the steady state.
    time.sleep(5)
    server = wineserver_of(desktop.prefix)
    pids = [subject.process.pid, server, desktop.processes[0].pid]

    def cpu():
        return [cpu_seconds(pid) for pid in pids]

    before = cpu()
    time.sleep(seconds)
    after = cpu()
    rest = [b - a for a, b in zip(before, after)]
    rss = resident_kib(subject.process.pid)

    before = cpu()
    started = time.monotonic()
    step = 0
    while (now := time.monotonic()) < started + seconds:
        pointer.move(*moving_path(step))
        step += 1
        time.sleep(max(0.0, started + step * 0.1 - now))
    after = cpu()
    moving = [b - a for a, b in zip(before, after)]
    pointer.move(*REST)
    subject.close()
    return {
        "start": times,
        "rss": rss / 1024,
        "rest": 100 * rest[0] / seconds,
        "rest, all": 100 * sum(rest) / seconds,
        "moving": 100 * moving[0] / seconds,
        "moving, all": 100 * sum(moving) / seconds,
    }


ROWS = [
    ("start", "start-up to the shown window", "ms", 1000),
    ("rss", "resident memory", "MiB", 1),
    ("rest", "CPU, pointer resting: program", "% core", 1),
    ("rest, all", "CPU, pointer resting: + wineserver, Xvfb", "% core", 1),
    ("moving", "CPU, pointer moving: program", "% core", 1),
    ("moving, all", "CPU, pointer moving: + wineserver, Xvfb", "% core", 1),
]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--windows-build", type=Path, default=ROOT / "build" / "windows")
    parser.add_argument("--work", type=Path, default=ROOT / "build" / "bench-wine")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--starts", type=int, default=3, help="starts per program and round")
    parser.add_argument("--seconds", type=float, default=10, help="length of each CPU measurement")
    args = parser.parse_args()
    work = args.work.resolve()
    programs = subjects(args.windows_build, work)
    prefix = work / "wineprefix"
    create_prefix(prefix)
    results = {subject.name: [] for subject in programs}
    try:
        with Desktop(prefix) as desktop:
            # A wineserver that stays between the programs, and Wine's desktop process kept running
            # as a Windows shell always is: every start finds Wine warm.
            subprocess.run(["wineserver", "-p"], env=desktop.env, check=True)
            keeper = desktop.spawn(["wine", str(args.windows_build / "tambrel_probe.exe"), "hold-desktop"],
                                   stdout=subprocess.PIPE)
            if keeper.stdout.readline().strip() != b"holding":
                raise Failure("the probe could not hold Wine's desktop")
            pointer = Pointer(desktop.display)
            try:
                programs[0].start(desktop)  # Wine's own start-up, counted for neither
                programs[0].close()
                for round_ in range(args.rounds):
                    for subject in programs if round_ % 2 == 0 else reversed(programs):
                        results[subject.name].append(measure(subject, desktop, pointer, args.starts, args.seconds))
                        print(f"round {round_ + 1}, {subject.name}: "
                              + ", ".join(f"{key} {statistics.median(value) if key == 'start' else value:.2f}"
                                          for key, value in results[subject.name][-1].items()),
                              file=sys.stderr)
            finally:
                pointer.close()
                _stop(keeper)
                subprocess.run(["wineserver", "-k"], env=desktop.env, check=False)
    finally:
        remove_prefix(prefix)

    print(f"{args.rounds} rounds of {args.starts} starts, alternating; medians; CPU over {args.seconds:g} s each")
    print(f"{'':50} {'sampler':>9} {'lean':>9} {'tambrel':>9}  {'/sampler':>8} {'/lean':>7}")
    for key, label, unit, factor in ROWS:
        # Start-ups are pooled over the rounds: single starts spread more than the rounds do.
        medians = {name: statistics.median(value for r in runs for value in (r[key] if key == "start" else [r[key]]))
                   * factor for name, runs in results.items()}
        ours = medians["tambrel"]
        ratios = " ".join(f"{ours / medians[name]:7.2f}x" if medians[name] else "       -" for name in ("sampler", "lean"))
        print(f"{label + ' (' + unit + ')':50} {medians['sampler']:9.2f} {medians['lean']:9.2f} {ours:9.2f} {ratios}")
    size = (args.windows_build / "tambrel.exe").stat().st_size
    print(f"size of tambrel.exe: {size / 1024:.1f} KiB, of the sampler: {programs[0].exe.stat().st_size / 1024:.1f} KiB")
    return 0


if __name__ == "__main__":
    sys.exit(main())
