#!/usr/bin/env python3
"""The README's "By hand" block, as a contributor types it: each of its ctest commands for this
build finds tests.

    check_by_hand.py README BUILD_FOLDER

Each ctest line that names this build (its folder under the source, or its preset) runs from the
source folder through the shell, as written, with -N added: ctest then lists the tests it would
run and runs none. A line that finds none (a label or a name that matches nothing, or a build
configured without the options the block gives it) fails. Exits 77 when no line names this build.
"""

import re
import subprocess
import sys
from pathlib import Path


def by_hand_commands(readme):
    """The shell lines of the first sh block after the "## By hand" heading, comments removed."""
    text = Path(readme).read_text(encoding="utf-8")
    section = text.split("\n## By hand\n", 1)[1]
    block = section.split("```sh\n", 1)[1].split("```", 1)[0]
    return [line.split("  #", 1)[0].strip() for line in block.splitlines() if line.strip()]


def main():
    readme, build = Path(sys.argv[1]).resolve(), Path(sys.argv[2]).resolve()
    source = readme.parent
    if not build.is_relative_to(source):
        print(f"{build} is not a build folder of the source's presets")
        return 77
    folder = build.relative_to(source).as_posix()
    preset = build.name
    mine = [line for line in by_hand_commands(readme) if line.startswith("ctest ")
            and (f"--test-dir {folder} " in f"{line} " or f"--preset {preset} " in f"{line} ")]
    if not mine:
        print(f"no ctest line of the README's By hand block names {folder}")
        return 77
    failed = 0
    for line in mine:
        result = subprocess.run(["bash", "-c", f"{line} -N"], cwd=source, capture_output=True, text=True)
        found = re.search(r"^Total Tests: (\d+)$", result.stdout, re.MULTILINE)
        count = int(found.group(1)) if found else 0
        print(f"{count:4d} tests: {line}")
        if result.returncode != 0 or count == 0:
            failed += 1
            print(f"     finds no test (exit code {result.returncode}): {result.stdout.strip()[-300:]}"
                  f" {result.stderr.strip()[-300:]}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
