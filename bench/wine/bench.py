#!/usr/bin/env python3
"""Measures the real tambrel.exe under Wine on a private X display.

    bench/wine/bench.py [--windows-build build/windows] [--work build/bench-wine] [--starts 5]

Prints: the time from start until the window shows with its final caption (the first start with
a cold Wine, then the median of warm starts), the resident memory of the running program, the CPU
it uses over 10 s of idle sampling (pointer resting outside the window), and the size of the exe.
"""

import argparse
import statistics
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tests" / "e2e"))
sys.dont_write_bytecode = True  # no __pycache__ in the source tree

from harness import Desktop, Program, create_prefix, remove_prefix, wait_until  # noqa: E402

IDLE_SECONDS = 10
TICKS_PER_SECOND = 100  # os.sysconf("SC_CLK_TCK") on Linux


def cpu_seconds(pid):
    fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS_PER_SECOND  # utime, stime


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


def time_to_window(desktop, program):
    """Seconds from the launch until X shows the window with the caption of the loaded settings."""
    started = time.monotonic()
    program.start()
    wait_until("the window", lambda: desktop.run(["xdotool", "search", "--onlyvisible", "--name", r"^Tambrel v3\.5 "]),
               timeout=60, interval=0.01)
    return time.monotonic() - started


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--windows-build", type=Path, default=ROOT / "build" / "windows")
    parser.add_argument("--work", type=Path, default=ROOT / "build" / "bench-wine")
    parser.add_argument("--starts", type=int, default=5)
    args = parser.parse_args()
    prefix = args.work / "wineprefix"
    create_prefix(prefix)
    try:
        with Desktop(prefix) as desktop:
            desktop.move(10, 10)
            folder = args.work / "run"
            starts = []
            for _ in range(args.starts + 1):
                program = Program(desktop, args.windows_build, folder)
                starts.append(time_to_window(desktop, program))
                program.wait_shown()
                if len(starts) <= args.starts:
                    # Closed and started again at once, so the next start finds Wine running.
                    program.close()
            cold, warm = starts[0], starts[1:]

            # Sampling on (pointer over the window's surface), then the pointer rests on the desktop.
            window = program.window()
            desktop.move(window.client[0] + window.client[2] - 4, window.client[1] + window.client[3] - 4)
            time.sleep(0.5)
            desktop.move(100, 900)
            time.sleep(3)  # past the capture, into the steady state of an idle pointer
            server = wineserver_of(prefix)
            watched = {"tambrel.exe": program.process.pid, "wineserver": server, "Xvfb": desktop.processes[0].pid}
            before = {name: cpu_seconds(pid) for name, pid in watched.items() if pid}
            time.sleep(IDLE_SECONDS)
            after = {name: cpu_seconds(pid) for name, pid in watched.items() if pid}
            rss = resident_kib(program.process.pid)
            program.stop()
    finally:
        remove_prefix(prefix)

    print(f"start to window, cold Wine:     {cold * 1000:7.0f} ms")
    print(f"start to window, warm (median): {statistics.median(warm) * 1000:7.0f} ms"
          f"   (min {min(warm) * 1000:.0f}, max {max(warm) * 1000:.0f}, {len(warm)} starts)")
    print(f"resident memory of tambrel.exe: {rss / 1024:7.1f} MiB")
    for name in before:
        used = after[name] - before[name]
        print(f"CPU over {IDLE_SECONDS} s idle sampling, {name + ':':12} {used * 1000:5.0f} ms"
              f"  ({100 * used / IDLE_SECONDS:.2f} % of a core)")
    size = (args.windows_build / "tambrel.exe").stat().st_size
    print(f"size of tambrel.exe:            {size / 1024:7.1f} KiB ({size} bytes)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
