#!/usr/bin/env python3
"""End-to-end test of the release zip, as a user meets it: unpacked into an empty folder, the exe
starts from there, captures a colour, and at close writes its settings file beside itself.

    package.py --windows-build DIR --work DIR --zip FILE

It shares the Wine prefix of e2e.py (same --work) and takes only the probe from the Windows build.
"""

import argparse
import hashlib
import struct
import subprocess
import sys
import zipfile
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from e2e import Run, capture, run_checked, settings_file  # noqa: E402
from harness import Program  # noqa: E402

CONTENTS = ["LICENSE.txt", "LISEZMOI.txt", "NOTICES.txt", "SHA256SUMS", "tambrel.exe"]
# The icon's images, for every display scale: bitmaps, and the largest as PNG as Windows keeps it.
ICON = [(16, "bitmap"), (20, "bitmap"), (24, "bitmap"), (32, "bitmap"), (40, "bitmap"), (48, "bitmap"),
        (64, "bitmap"), (256, "PNG")]


def icon_images(exe, folder):
    """(size, format) of each image of the exe's icon, read from the .ico that wrestool rebuilds."""
    ico = folder / "tambrel.ico"
    subprocess.run(["wrestool", "-x", "--type=14", "--name=MAINICON", "-o", str(ico), str(exe)], check=True)
    data = ico.read_bytes()
    images = []
    for index in range(struct.unpack_from("<H", data, 4)[0]):
        width, _, _, _, _, _, _, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * index)
        images.append((width or 256, "PNG" if data[offset:offset + 4] == b"\x89PNG" else "bitmap"))
    return images


def test_package(run, checks, archive):
    unpacked = run.folder / "unpacked"
    unpacked.mkdir()
    with zipfile.ZipFile(archive) as package:
        checks.equal("files in the zip", sorted(package.namelist()), CONTENTS)
        package.extractall(unpacked)

    sums = {}
    for line in (unpacked / "SHA256SUMS").read_text().splitlines():
        digest, name = line.split(maxsplit=1)
        sums[name.lstrip("*")] = digest
    checks.equal("files in SHA256SUMS", sorted(sums), ["LICENSE.txt", "LISEZMOI.txt", "NOTICES.txt", "tambrel.exe"])
    for name, digest in sums.items():
        checks.equal(f"SHA-256 of {name}", hashlib.sha256((unpacked / name).read_bytes()).hexdigest(), digest)

    checks.true("LISEZMOI.txt starts with the UTF-8 byte order mark",
                (unpacked / "LISEZMOI.txt").read_bytes().startswith(b"\xef\xbb\xbf"))
    for name in ("LISEZMOI.txt", "LICENSE.txt", "NOTICES.txt"):
        text = (unpacked / name).read_bytes()
        bare = text.replace(b"\r\n", b"")
        checks.true(f"{name} has Windows line ends only", text.endswith(b"\r\n") and b"\r" not in bare
                    and b"\n" not in bare)
    checks.true("LICENSE.txt: the MIT licence of Tambrel's contributors",
                b"Copyright (c) 2026 Tambrel contributors" in (unpacked / "LICENSE.txt").read_bytes())
    notices = (unpacked / "NOTICES.txt").read_bytes()
    for component in (b"winpthreads", b"mingw-w64 runtime", b"GCC RUNTIME LIBRARY EXCEPTION"):
        checks.true(f"NOTICES.txt: {component.decode()}", component in notices)

    # The version resource's strings are UTF-16, as Explorer's Details tab reads them.
    checks.true("tambrel.exe: the licence in its version resource",
                "Copyright (c) 2026 Tambrel contributors. MIT licence.".encode("utf-16-le")
                in (unpacked / "tambrel.exe").read_bytes())

    checks.equal("the exe's icon", icon_images(unpacked / "tambrel.exe", run.folder), ICON)

    program = Program(run.desktop, run.windows_build, unpacked, in_place=True)
    run.programs.append(program)
    program.start().wait_shown()
    capture(run, program, (0x5A, 0x1F, 0xC3))
    checks.equal("exit code", program.close(), 0)
    checks.equal("settings file beside the unpacked exe", program.settings(),
                 settings_file("2000", "maxi", "clair", "0"))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--windows-build", required=True, type=Path)
    parser.add_argument("--work", required=True, type=Path)
    parser.add_argument("--zip", required=True, type=Path)
    args = parser.parse_args()
    if not args.zip.exists():
        print(f"FAILED: {args.zip} is missing: build it with scripts/package")
        return 1
    return run_checked("package", lambda run, checks: test_package(run, checks, args.zip.resolve()),
                       Run(args.work / "wineprefix", args.windows_build, args.work / "runs" / "package"))


if __name__ == "__main__":
    sys.exit(main())
