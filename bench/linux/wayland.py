#!/usr/bin/python3
"""Measures the Linux program in headless GNOME Wayland sessions, reading the screen through the
desktop's screen-cast portal, against a yardstick in the same alternating run.

    bench/linux/wayland.py [--binary build/linux/tambrel] [--before OTHER_BUILD] [--work build/bench-linux/wayland]
                           [--rounds 5] [--seconds 20] [--monitors 1 2]

The sessions are the end-to-end tests' (tests/e2e-wayland/gnome_session.py): mutter without a GPU,
with its XWayland, on one 1920 x 1080 virtual monitor and then on two side by side, a fullscreen
native window of solid colours on each. The yardstick (baseline/ticking_label.cpp, built here) is a
plain X11 Qt window of tambrel's size whose label changes every 100 ms, with no screen cast: what
any X11 window redrawn at the tick's rate costs the compositor. A warm-up start answers the sharing
dialog once; then each round starts, in turn, the yardstick and each build of tambrel (`--before`
adds an older build, measured alike, so that before and after come from one run) and measures over
`--seconds` each:
  - mutter's CPU with the pointer resting on the colours, then moving every 100 ms over them;
  - for tambrel also with the pointer moving over its own window, its own CPU in the three, and
    its resident memory after the rest;
and tambrel's start-up to a mapped window, with the token; and, in a private Xvfb of the same size
with openbox, each build's own CPU and memory on X11.
After the rounds, the latency from a pointer move to the right position and colour in the readout
(read through AT-SPI, every 5 ms): a move while the pointer has been moving, and the first move after 3 s of
rest. Prints the medians, with mutter's figures as ratios of the yardstick's and tambrel's of its
X11 figures.

bench/linux/bench.py calls `run` after its X11 figures, so that both come from one run.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
SYSTEM_PYTHON = "/usr/bin/python3"  # Debian's, with pyatspi and python3-gi
SCREEN = (1920, 1080)
LATENCY_SAMPLES = 12


def run(binary, work, rounds):
    """Measures in a session of its own (its own D-Bus session and runtime folder); the exit code."""
    return subprocess.run([SYSTEM_PYTHON, __file__, "--binary", str(binary), "--work", str(work),
                           "--rounds", str(rounds)]).returncode


def build_yardstick(folder):
    source = Path(__file__).resolve().parent / "baseline" / "ticking_label.cpp"
    binary = folder / "ticking_label"
    if not binary.exists() or binary.stat().st_mtime < source.stat().st_mtime:
        folder.mkdir(parents=True, exist_ok=True)
        flags = subprocess.run(["pkg-config", "--cflags", "--libs", "Qt6Widgets"], capture_output=True, text=True,
                               check=True).stdout.split()
        subprocess.run(["g++", "-std=c++17", "-O2", "-fPIC", str(source), *flags, "-o", str(binary)], check=True)
    return binary


def stepping(move, points, span):
    """The pointer through `points` in turn, one every 100 ms, for `span` seconds."""
    def steps():
        for i in range(span * 10):
            move(*points[i % len(points)])
            time.sleep(0.1)
    return steps


def geometry(desktop, window):
    found = dict(line.strip().split(": ", 1) for line in desktop.run(["xwininfo", "-id", window]).splitlines()
                 if ": " in line)
    return (int(found["Absolute upper-left X"]), int(found["Absolute upper-left Y"]), int(found["Width"]),
            int(found["Height"]))


def live_text(control):
    """A control's text as it is now: its accessible object is asked again."""
    try:
        return control.node.queryText().getText(0, -1)
    except NotImplementedError:
        return control.node.name


class Figures:
    def __init__(self):
        self.samples = {}

    def add(self, key, value):
        self.samples.setdefault(key, []).append(value)

    def median(self, key):
        values = self.samples.get(key)
        return statistics.median(values) if values else float("nan")


def measure(builds, work, rounds, span, monitor_counts=(1, 2)):
    sys.path.insert(0, str(ROOT / "tests" / "e2e-wayland"))
    sys.path.insert(0, str(Path(__file__).resolve().parent))
    from bench import cpu_over, mapped_window, resident_kib  # noqa: E402  (this folder's X11 bench)
    import gnome_session  # noqa: E402
    from harness import Desktop, _stop, wait_until  # noqa: E402
    from e2e import controls  # noqa: E402
    from e2e_wayland import hex_text, position_text  # noqa: E402
    from linux_desktop import Program  # noqa: E402

    gnome_session.MONITOR = SCREEN  # the tests' sessions are smaller; the desktop of a common screen here
    yardstick = build_yardstick(work / "yardstick-bin")
    colours = [(0xC0, 0x30, 0x30), (0x30, 0xC0, 0x30), (0x30, 0x30, 0xC0), (0x12, 0x34, 0x56)]
    figures = Figures()

    def switch_sampling_on(desktop, window):
        # Over the window's surface and out again. The program counts the last 10 pixels left of
        # the frame's right edge as outside, and mutter's frame is thin there.
        left, top, width, height = geometry(desktop, window)
        desktop.move(left + width - 15, top + height - 5)
        time.sleep(1)
        return left, top, width, height

    for monitors in monitor_counts:
        layout = f"{monitors} x {SCREEN[0]}x{SCREEN[1]}"
        folder = work / f"session-{monitors}"
        # A fresh session each run: a token kept from the last one would answer the dialog the warm-up waits for.
        shutil.rmtree(folder, ignore_errors=True)
        with gnome_session.GnomeDesktop(folder, monitors=monitors) as desktop:
            fields = [desktop.show_colours(m, 2, colours) for m in range(monitors)]
            # Field centres clear of the program's window, which mutter places in the middle of the first monitor.
            rest = (fields[0](0)[0] + 150, fields[0](0)[1] + 150)
            path = [(fields[m](i)[0] + 150 + step * 9, fields[m](i)[1] + 150) for m in range(monitors)
                    for i in (0, 2) for step in range(5)]
            compositor = desktop.mutter.pid
            desktop.move(*rest)
            figures.add((layout, "nothing", "rest", "mutter"), cpu_over(span, [compositor])[0])
            figures.add((layout, "nothing", "move", "mutter"),
                        cpu_over(span, [compositor], stepping(desktop.move, path, span))[0])

            def round_of(name, command, warm_up=False):
                desktop.move(*rest)
                started = time.monotonic()
                process = desktop.spawn(command, cwd=work / name, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                try:
                    window = wait_until(f"{name}'s window", lambda: mapped_window(desktop, process.pid), timeout=30,
                                        interval=0.005)
                    figures.add((layout, name, "start"), time.monotonic() - started)
                    time.sleep(1)
                    left, top, width, height = switch_sampling_on(desktop, window)
                    if warm_up:
                        desktop.answer_share_dialog(rows=monitors)
                        time.sleep(2)
                        return
                    desktop.move(*rest)
                    time.sleep(3)  # past the countdown and the capture
                    pids = [process.pid, compositor]
                    resting = cpu_over(span, pids)
                    figures.add((layout, name, "memory"), resident_kib(process.pid) / 1024)
                    moving = cpu_over(span, pids, stepping(desktop.move, path, span))
                    own = [(left + 20 + (i % 10) * 12, top + 60 + (i // 10) * 20) for i in range(20)]
                    over_own = cpu_over(span, pids, stepping(desktop.move, own, span))
                    for what, values in (("rest", resting), ("move", moving), ("own", over_own)):
                        figures.add((layout, name, what, "program"), values[0])
                        figures.add((layout, name, what, "mutter"), values[1])
                finally:
                    _stop(process)

            for name in builds:
                (work / name).mkdir(exist_ok=True)
                shutil.copy(builds[name], work / name / "tambrel")
            (work / "yardstick").mkdir(exist_ok=True)
            round_of(next(iter(builds)), [str(work / next(iter(builds)) / "tambrel")], warm_up=True)
            for number in range(rounds):
                round_of("yardstick", [str(yardstick)])
                for name in builds:
                    round_of(name, [str(work / name / "tambrel")])
                print(f"{layout}: round {number + 1} of {rounds} done", file=sys.stderr)

            # The latency, read through AT-SPI: the position text and the hexadecimal one, afresh from
            # their accessible objects, found once. The targets are the fields' centres, clear of the
            # window, which mutter places in the middle of the first monitor.
            targets = [(x + w // 2, y + h // 2, colours[i]) for i, (x, y, w, h) in
                       ((i, fields[0](i)) for i in (0, 3, 1, 2))]
            for name in builds:
                program = Program(desktop, work / f"{name}-latency", binary=builds[name]).start()
                try:
                    window = program.wait_shown()
                    switch_sampling_on(desktop, hex(window.xid))
                    found = controls(program.window())
                    for sample in range(LATENCY_SAMPLES):
                        x, y, colour = targets[sample % len(targets)]
                        first = sample % 2 == 1
                        if first:
                            time.sleep(3)
                        else:
                            stepping(desktop.move, [(x - 100 + 8 * i, y - 40) for i in range(10)], 1)()
                        want = (position_text(x, y), hex_text(colour))
                        started = time.monotonic()
                        desktop.move(x, y)
                        try:
                            wait_until("the readout", lambda: (live_text(found["Label1"]),
                                                               live_text(found["Panel_s2"])) == want,
                                       timeout=5, interval=0.005)
                            figures.add((layout, name, "latency", "first" if first else "moving"),
                                        time.monotonic() - started)
                        except Exception:  # noqa: BLE001  (a sample that never came is reported as such)
                            figures.add((layout, name, "latency", "missed"), 1)
                finally:
                    _stop(program.process)

        # The same builds on X11, in an Xvfb of the same size.
        with Desktop(work / f"x11-{monitors}", screen=SCREEN) as x11:
            env = {"PATH": os.environ["PATH"], "DISPLAY": x11.display, "HOME": str(work / "x11-home"),
                   "XDG_RUNTIME_DIR": str(work), "DBUS_SESSION_BUS_ADDRESS": os.environ["DBUS_SESSION_BUS_ADDRESS"],
                   "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8", "QT_QPA_PLATFORM": "xcb"}
            for number in range(rounds):
                for name in builds:
                    x11.move(100, 900)
                    process = subprocess.Popen([str(work / name / "tambrel")], cwd=work / name, env=env,
                                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                    try:
                        window = wait_until("tambrel's window", lambda: mapped_window(x11, process.pid), timeout=30)
                        left, top, width, height = geometry(x11, window)
                        x11.move(left + width - 15, top + height - 5)
                        time.sleep(1)
                        x11.move(100, 900)
                        time.sleep(3)
                        figures.add((layout, name, "x11 rest"), cpu_over(span, [process.pid])[0])
                        figures.add((layout, name, "x11 memory"), resident_kib(process.pid) / 1024)
                        points = [(100 + (i % 20) * 10, 900 + (i // 20 % 2) * 40) for i in range(40)]
                        figures.add((layout, name, "x11 move"), cpu_over(span, [process.pid], stepping(x11.move, points, span))[0])
                    finally:
                        _stop(process)
        report(figures, layout, builds, span, rounds)
    return 0


def report(figures, layout, builds, span, rounds):
    def cpu(*key):
        return 100 * figures.median((layout, *key)) / span

    print(f"\n{layout}, headless mutter without a GPU: medians of {rounds} rounds, % of one core over {span} s")
    print("| | " + " | ".join(["nothing running", "yardstick", *builds]) + " |")
    print("|---" * (3 + len(builds)) + "|")
    for what, label in (("rest", "mutter, pointer resting"), ("move", "mutter, moving over the colours"),
                        ("own", "mutter, moving over the program's own window")):
        cells = [cpu("nothing", what, "mutter") if what != "own" else None, cpu("yardstick", "move" if what == "own"
                                                                                 else what, "mutter")]
        cells += [cpu(name, what, "mutter") for name in builds]
        yard = cells[1]
        text = ["" if c is None else f"{c:.2f}" for c in cells[:2]]
        text += [f"{c:.2f} ({c / yard:.2f}x)" for c in cells[2:]]
        print(f"| {label} | " + " | ".join(text) + " |")
    for what, label in (("rest", "tambrel, resting"), ("move", "tambrel, moving")):
        text = [f"{cpu(name, what, 'program'):.2f} ({figures.median((layout, name, what, 'program')) / figures.median((layout, name, 'x11 ' + what)):.2f}x X11 {100 * figures.median((layout, name, 'x11 ' + what)) / span:.2f})"
                for name in builds]
        print(f"| {label} (and its X11 figure) | | | " + " | ".join(text) + " |")
    text = [f"{1000 * figures.median((layout, name, 'start')):.0f} ms" for name in builds]
    print("| start-up to a mapped window, with the token | | | " + " | ".join(text) + " |")
    text = [f"{figures.median((layout, name, 'memory')):.1f} MiB ({figures.median((layout, name, 'memory')) / figures.median((layout, name, 'x11 memory')):.2f}x X11 {figures.median((layout, name, 'x11 memory')):.1f})"
            for name in builds]
    print("| tambrel's resident memory | | | " + " | ".join(text) + " |")
    for what, label in (("moving", "latency to the right colour, moving"),
                        ("first", "latency, first move after 3 s of rest")):
        text = [f"{1000 * figures.median((layout, name, 'latency', what)):.0f} ms" for name in builds]
        print(f"| {label} | | | " + " | ".join(text) + " |")
    missed = [str(len(figures.samples.get((layout, name, "latency", "missed"), []))) for name in builds]
    print(f"| latency samples missed (of {LATENCY_SAMPLES}) | | | " + " | ".join(missed) + " |")
    sys.stdout.flush()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", type=Path, default=ROOT / "build" / "linux" / "tambrel")
    parser.add_argument("--before", type=Path, help="an older build, measured alike in the same run")
    parser.add_argument("--work", type=Path, default=ROOT / "build" / "bench-linux" / "wayland")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--seconds", type=int, default=20)
    parser.add_argument("--monitors", type=int, nargs="+", choices=(1, 2), default=[1, 2])
    args = parser.parse_args()
    builds = {}
    if args.before:
        builds["before"] = args.before.resolve()
    builds["tambrel" if not args.before else "after"] = args.binary.resolve()
    for binary in builds.values():
        if not binary.exists():
            sys.exit(f"{binary} is missing: build the linux preset first")
    sys.path.insert(0, str(ROOT / "tests" / "e2e-linux"))
    from e2e_linux import _own_session_bus  # noqa: E402
    _own_session_bus()
    args.work.mkdir(parents=True, exist_ok=True)
    return measure(builds, args.work.resolve(), args.rounds, args.seconds, args.monitors)


if __name__ == "__main__":
    sys.exit(main())
