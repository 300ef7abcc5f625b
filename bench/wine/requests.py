#!/usr/bin/env python3
"""Counts the Wine server requests of tambrel.exe and of the yardstick samplers: a steady measure
where wall-clock times move with the machine's load.

    bench/wine/requests.py [--windows-build build/windows] [--work build/bench-wine] [--seconds 10]
                           [--names 15]

Each program starts under a warm wineserver that traces every request (wineserver -d1). Counted
for the program's own threads:
  - start-up: from its first request until it fetches its first WM_TIMER, which Windows and Wine
    deliver only once no paint is left to do;
  - per tick: requests over `seconds` divided by the WM_TIMER messages fetched meanwhile, while
    the pointer rests outside the window, then while it moves every 100 ms outside it.
With --names, the commonest requests of each phase are listed too.
"""

import argparse
import collections
import re
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
sys.dont_write_bytecode = True  # no __pycache__ in the source tree

from bench import REST, ROOT, Pointer, moving_path, subjects  # noqa: E402
from harness import Desktop, create_prefix, remove_prefix  # noqa: E402

REQUEST = re.compile(r"^([0-9a-f]{4}): (\w+)\((?! *\) =)")
THREAD_START = re.compile(r"^([0-9a-f]{4}): init_(?:first_)?thread\(\) = 0 \{ pid=([0-9a-f]{4}), tid=([0-9a-f]{4})")
TIMER = re.compile(r"^([0-9a-f]{4}): get_message\(\) = 0 \{ win=[0-9a-f]+, msg=00000113,")


class Trace:
    """The wineserver's trace file, read in slices by offset, following one process's threads."""

    def __init__(self, path):
        self.path = path
        self.pid = None
        self.threads = set()

    def offset(self):
        return self.path.stat().st_size

    def lines(self, start, end=None):
        with open(self.path, "rb") as trace:
            trace.seek(start)
            data = trace.read() if end is None else trace.read(end - start)
        return data.decode("utf-8", errors="replace").splitlines()

    def follow_first_process(self, start):
        """The first process that starts after `start`: the program just launched."""
        self.pid, self.threads = None, set()
        for line in self.lines(start):
            if match := THREAD_START.match(line):
                if self.pid is None:
                    self.pid = match.group(2)
                if match.group(2) == self.pid:
                    self.threads.add(match.group(3))

    def count(self, lines, until_timer=False):
        """Requests of the followed threads, their names, and the WM_TIMER messages fetched."""
        requests, names, timers = 0, collections.Counter(), 0
        for line in lines:
            if match := THREAD_START.match(line):
                if match.group(2) == self.pid:
                    self.threads.add(match.group(3))
                continue
            thread = line[:4]
            if thread not in self.threads:
                continue
            if TIMER.match(line):
                timers += 1
                if until_timer:
                    break
            elif match := REQUEST.match(line):
                requests += 1
                names[match.group(2)] += 1
        return requests, names, timers


def measure(subject, desktop, trace, pointer, seconds):
    start = trace.offset()
    subject.start(desktop)
    subject.sample(desktop)
    desktop.move(*REST)
    trace.follow_first_process(start)
    startup, startup_names, _ = trace.count(trace.lines(start), until_timer=True)
    time.sleep(5)  # past the captures of the new spot

    begin = trace.offset()
    time.sleep(seconds)
    rest = trace.count(trace.lines(begin, trace.offset()))

    begin = trace.offset()
    started = time.monotonic()
    step = 0
    while (now := time.monotonic()) < started + seconds:
        pointer.move(*moving_path(step))
        step += 1
        time.sleep(max(0.0, started + step * 0.1 - now))
    moving = trace.count(trace.lines(begin, trace.offset()))
    pointer.move(*REST)
    subject.close()
    return {"start-up": (startup, startup_names, 1), "tick, pointer resting": rest,
            "tick, pointer moving": moving}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--windows-build", type=Path, default=ROOT / "build" / "windows")
    parser.add_argument("--work", type=Path, default=ROOT / "build" / "bench-wine")
    parser.add_argument("--seconds", type=float, default=10, help="length of each tick count")
    parser.add_argument("--names", type=int, default=0, help="list this many of the commonest requests")
    args = parser.parse_args()
    work = args.work.resolve()
    programs = subjects(args.windows_build, work)
    prefix = work / "wineprefix-requests"
    create_prefix(prefix)
    trace = Trace(work / "wineserver-trace.log")
    results = {}
    try:
        with Desktop(prefix) as desktop, open(trace.path, "wb") as log:
            server = subprocess.Popen(["wineserver", "-f", "-d1"], env=desktop.env, stdin=subprocess.DEVNULL,
                                      stdout=log, stderr=log)
            pointer = Pointer(desktop.display)
            try:
                programs[0].start(desktop)  # Wine's own start-up, counted for neither
                programs[0].close()
                for subject in programs:
                    results[subject.name] = measure(subject, desktop, trace, pointer, args.seconds)
            finally:
                pointer.close()
                subprocess.run(["wineserver", "-k"], env=desktop.env, check=False)
                server.wait(20)
    finally:
        remove_prefix(prefix)

    print(f"Wine server requests of the program's threads; ticks over {args.seconds:g} s")
    print(f"{'':24} {'sampler':>9} {'lean':>9} {'tambrel':>9}  {'/sampler':>8} {'/lean':>7}")
    for phase in results["sampler"]:
        per = {name: result[phase][0] / max(1, result[phase][2]) for name, result in results.items()}
        print(f"{phase:24} {per['sampler']:9.1f} {per['lean']:9.1f} {per['tambrel']:9.1f} "
              f"{per['tambrel'] / per['sampler']:7.2f}x {per['tambrel'] / per['lean']:6.2f}x")
    for name, result in results.items():
        for phase, (_, names, timers) in result.items():
            if args.names:
                common = ", ".join(f"{request} {count / max(1, timers):.1f}" for request, count in
                                   names.most_common(args.names))
                print(f"{name}, {phase}: {common}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
