#!/usr/bin/python3
"""End-to-end tests of the real Linux program in headless GNOME and KDE Wayland sessions.

    /usr/bin/python3 e2e_wayland.py --binary build/linux/tambrel --fake-pointer PATH --work DIR TEST

Each TEST starts its own session (gnome_session.py, or kde_session.py for the kde_ ones) on a D-Bus
session of its own, shows native Wayland windows of known colours (GTK 4), and runs the program
from a fresh folder of its own. The program's window is an X11 window through XWayland, read
through AT-SPI as in the X tests; its pointer and pixel come from the desktop's screen-cast portal,
whose sharing dialog the test answers.
The program asks the portal at its first tick, once the pointer has been over its window.
"""

import argparse
import itertools
import os
import signal
import stat
import sys
import time
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "e2e-linux"))

from e2e_linux import _own_session_bus  # noqa: E402

if __name__ == "__main__":
    _own_session_bus()

from gnome_session import GnomeDesktop, share_dialog  # noqa: E402
from wayland_session import V, remember_ticked  # noqa: E402
import kde_session  # noqa: E402
from linux_desktop import Failure, Program, wait_until  # noqa: E402
from e2e import (SKIPPED, TestRun, commonest_colour, controls, run_checked, settings_file,  # noqa: E402
                 start_sampling, wait_text)

# Row by row, four fields a row of 320 x 400 on a 1280 x 800 monitor. The program's window opens
# centred, over the middle fields; the corner fields and the bottom middle stay clear of it.
COLOURS = [(0xC0, 0x30, 0x30), (0x30, 0xC0, 0x30), (0x30, 0x30, 0xC0), (0x12, 0x34, 0x56),
           (0xAB, 0xCD, 0xEF), (0x65, 0x43, 0x21), (0x0F, 0xF0, 0x80), (0xFE, 0xDC, 0xBA)]
# The second monitor's fields, in another order and all different.
SECOND_COLOURS = [(0x21, 0x43, 0x65), (0x80, 0x0F, 0xF0), (0xBA, 0xFE, 0xDC), (0xEF, 0xAB, 0xCD),
                  (0x56, 0x12, 0x34), (0x30, 0x90, 0x60), (0x90, 0x60, 0x30), (0x60, 0x30, 0x90)]
# field: a point in it, away from its edges and from the program's window.
CLEAR_POINTS = {0: (150, 180), 3: (1130, 230), 4: (170, 620), 5: (500, 720), 7: (1100, 650)}


def rgb_text(colour):
    return "%3d,%3d,%3d" % colour


def hex_text(colour):
    return "#%02X%02X%02X" % colour


def position_text(x, y):
    return f"X,Y : {x:5},{y:5}"


def readout(program):
    found = controls(program.window())
    return tuple(found[name].text if name in found else None for name in ("Label1", "Panel_s1", "Panel_s2"))


def check_readout(checks, program, point, colour, what):
    """Moves the pointer to `point` and checks the position and the colour that the window shows."""
    program.desktop.move(*point)
    want = (position_text(*point), rgb_text(colour), hex_text(colour))
    try:
        wait_until(f"the readout {want}", lambda: readout(program) == want, timeout=5)
    except Failure:
        checks.equal(f"readout over {what} at {point}: Label1, Panel_s1, Panel_s2", readout(program), want)
        return False
    return True


def token_files(run):
    folder = run.desktop.folder / "state" / "tambrel"
    return sorted(folder.iterdir()) if folder.exists() else []


def check_token(checks, run):
    files = token_files(run)
    if checks.equal("one token file in $XDG_STATE_HOME/tambrel", len(files), 1, detail=files):
        checks.equal("token file mode", stat.S_IMODE(files[0].stat().st_mode), 0o600)
        checks.true("token file not empty", files[0].stat().st_size > 0)


def start_shared(run, rows=1):
    """Starts the program, switches its sampling on, and answers the sharing dialog; the shown window."""
    program = run.launch()
    window = program.wait_shown()
    start_sampling(run.desktop, program)
    run.desktop.answer_share_dialog(rows=rows)
    return program, window


def test_sampling(run, checks):
    """Over a native Wayland window: the position, the colour, the live swatch and the capture."""
    desktop = run.desktop
    field = desktop.show_colours(0, 4, COLOURS)
    program = run.launch()
    window = program.wait_shown()
    checks.equal("caption", window.text, "Tambrel v3.5 1280 x 800 f=100%")
    checks.true("always on top", window.topmost)
    start_sampling(desktop, program)
    wait_until("the sharing dialog", share_dialog, timeout=30, interval=0.1)
    checks.true("'Remember this selection' ticked by default", remember_ticked(share_dialog()))
    try:
        wait_until("the window not above the sharing dialog", lambda: not program.window().topmost, timeout=5)
    except Failure:
        checks.true("not always on top while the sharing dialog shows", not program.window().topmost)
    desktop.answer_share_dialog()
    try:
        wait_until("the window always on top again", lambda: program.window().topmost, timeout=5)
    except Failure:
        checks.true("always on top again after the sharing dialog", program.window().topmost)

    screen = desktop.shot(0, 0, 1280, 800)
    for index, point in CLEAR_POINTS.items():
        checks.equal(f"the screen at {point}, field {index} {field(index)}", screen.pixel(*point), COLOURS[index])
    for index in (0, 3, 7, 4):
        check_readout(checks, program, CLEAR_POINTS[index], COLOURS[index], f"field {index}")
    point, colour = CLEAR_POINTS[5], COLOURS[5]
    if check_readout(checks, program, point, colour, "the field below the window"):
        rested = time.monotonic()
        window = program.window()
        found = controls(window)
        checks.equal("Edit1 before the delay", found["Edit1"].text, "")
        checks.equal("Panel4 colour on screen", commonest_colour(desktop, window, found["Panel4"]), colour)
        checks.equal("Panel4 colour for assistive tools", found["Panel4"].text, hex_text(colour))
        wait_text(program, "Edit1", rgb_text(colour), timeout=10)
        checks.true("captured after the delay, not at once", time.monotonic() - rested >= 1.5)
        window = program.window()
        found = controls(window)
        checks.equal("Edit2 text", found["Edit2"].text, hex_text(colour))
        checks.equal("Panel2 colour on screen", commonest_colour(desktop, window, found["Panel2"]), colour)

    checks.equal("no second sharing dialog", share_dialog(), None)
    checks.equal("exit code", program.close(), 0)
    checks.equal("settings file", program.settings(), settings_file("2000", "maxi", "clair", "0"))
    check_token(checks, run)


def test_two_monitors(run, checks):
    """Two monitors side by side, both shared: each samples its own colours at its own place."""
    desktop = run.desktop
    desktop.show_colours(0, 4, COLOURS)
    desktop.show_colours(1, 4, SECOND_COLOURS)
    program, window = start_shared(run, rows=2)
    checks.equal("caption", window.text, "Tambrel v3.5 1280 x 800 f=100%")
    for index in (3, 4):
        check_readout(checks, program, CLEAR_POINTS[index], COLOURS[index], f"field {index} of the first monitor")
    for index in (0, 3, 7, 5):
        x, y = CLEAR_POINTS[index]
        check_readout(checks, program, (1280 + x, y), SECOND_COLOURS[index], f"field {index} of the second monitor")
    # The monitors' common edge, either side.
    check_readout(checks, program, (1279, 100), COLOURS[3], "the first monitor's last column")
    check_readout(checks, program, (1280, 100), SECOND_COLOURS[0], "the second monitor's first column")
    point = (1280 + 900, 600)
    if check_readout(checks, program, point, SECOND_COLOURS[6], "the second monitor"):
        wait_text(program, "Edit2", hex_text(SECOND_COLOURS[6]), timeout=10)
    checks.equal("exit code", program.close(), 0)


def test_scaled(run, checks):
    """At the desktop scale factor 2, with the program's 200 % setting: the position in the desktop's
    logical pixels, the colour of the screen pixel under the pointer."""
    desktop = run.desktop
    desktop.show_colours(0, 4, COLOURS)
    program = run.launch(settings_file("2000", "maxi", "clair", "4"))
    window = program.wait_shown()
    checks.equal("caption", window.text, "Tambrel v3.5 1280 x 800 f=200%")
    start_sampling(desktop, program)
    desktop.answer_share_dialog()
    screen = desktop.shot(0, 0, 1280, 800)
    for index, point in CLEAR_POINTS.items():
        checks.equal(f"the screen at {point}, field {index}", screen.pixel(*point), COLOURS[index])
        check_readout(checks, program, point, COLOURS[index], f"field {index}")
    # Either side of a field's edge: logical 319 and 320 are monitor pixels 638 and 640, the edge at 640.
    check_readout(checks, program, (319, 100), COLOURS[0], "the first field's last column")
    check_readout(checks, program, (320, 100), COLOURS[1], "the second field's first column")
    checks.equal("exit code", program.close(), 0)


def test_token(run, checks):
    """The second start reuses the token of the first: no dialog, and sampling at once."""
    desktop = run.desktop
    desktop.show_colours(0, 4, COLOURS)
    program, _window = start_shared(run)
    check_readout(checks, program, CLEAR_POINTS[3], COLOURS[3], "field 3")
    checks.equal("exit code of the first start", program.close(), 0)
    check_token(checks, run)

    program = run.launch()
    program.wait_shown()
    start_sampling(desktop, program)
    # The first start's dialog came within a few tenths of a second of its first tick.
    deadline = time.monotonic() + 3
    while time.monotonic() < deadline and not share_dialog():
        time.sleep(0.1)
    if not checks.equal("a sharing dialog at the second start", share_dialog(), None):
        desktop.answer_share_dialog()
    for index in (0, 7):
        check_readout(checks, program, CLEAR_POINTS[index], COLOURS[index], f"field {index}")
    checks.equal("exit code of the second start", program.close(), 0)
    # The portal may hand over a new token at each start; there is still one, kept as before.
    check_token(checks, run)


def test_cancelled(run, checks):
    """The dialog cancelled: the program says so once, in its own box, then reads what XWayland still can."""
    desktop = run.desktop
    desktop.show_colours(0, 4, COLOURS)
    program = run.launch()
    program.wait_shown()
    start_sampling(desktop, program)
    desktop.answer_share_dialog(share=False)
    box = wait_until("the program's message box", lambda: program.boxes(), timeout=15, interval=0.1)[0]
    checks.equal("message box caption", box.text, "Tambrel")
    message = " ".join(box.labels())
    print(f"the message: {message!r}")
    checks.true("the message says it in French: Tambrel cannot read the screen's colours",
                "Tambrel" in message and "couleur" in message.lower(), message)
    program.press("Tambrel", "OK")
    wait_until("the message box to close", lambda: not program.boxes(), timeout=10)

    # An X11 window of the user's, through XWayland.
    colour = (0x2B, 0xC4, 0x7E)
    spot = run.paint(colour, 60, 60)
    start_sampling(desktop, program)
    check_readout(checks, program, spot, colour, "an X11 window")
    wait_text(program, "Edit2", hex_text(colour), timeout=10)
    kept = captured(program)
    # Over a native window XWayland keeps the place where the pointer left its last window: that
    # place is shown no more, and its colour is not captured again as if read there.
    shown = readout(program)
    desktop.move(*CLEAR_POINTS[7])
    rest_longer_than_the_delay()
    checks.equal("over a native window, the readout stays as it was", readout(program), shown)
    checks.equal("over a native window, nothing captured", captured(program), kept)
    checks.equal("the message shown once", program.boxes(), [])
    checks.equal("no token after a cancel", token_files(run), [])
    checks.equal("exit code", program.close(), 0)
    checks.equal("settings file", program.settings(), settings_file("2000", "maxi", "clair", "0"))


def captured(program):
    found = controls(program.window())
    return tuple(found[name].text for name in ("Edit1", "Edit2"))


def rest_longer_than_the_delay():
    """Long enough for the 2 s delay to have captured twice over: what is checked then is that nothing came."""
    time.sleep(4.5)


def bus_service_pid(desktop, name):
    return desktop.bus.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                            "GetConnectionUnixProcessID", V("(s)", (name,)))[0]


def kill_bus_service(desktop, name):
    """Kills the process that owns `name` on the session bus, and waits until the name has gone."""
    os.kill(bus_service_pid(desktop, name), signal.SIGKILL)
    wait_until(f"{name} to go", lambda: not desktop.bus.has_owner(name), timeout=10)


def one_message(checks, program, what, words, timeout=15):
    """Waits for the program's message box, checks that it names the cause (`words` all in it), and closes it."""
    box = wait_until("the program's message box", lambda: program.boxes(), timeout=timeout, interval=0.1)[0]
    message = " ".join(box.labels())
    print(f"the message: {message!r}")
    checks.equal("message box caption", box.text, "Tambrel")
    checks.true(f"the message says {what}", all(word in message for word in words), message)
    program.press("Tambrel", "OK")
    wait_until("the message box to close", lambda: not program.boxes(), timeout=10)
    return message


def test_unshared_monitor(run, checks):
    """Two monitors, the first alone shared: on the second the pointer is where the program cannot
    see it, so it shows and captures nothing there, and says once why and how to share it."""
    desktop = run.desktop
    desktop.show_colours(0, 4, COLOURS)
    desktop.show_colours(1, 4, SECOND_COLOURS)
    program, _window = start_shared(run, rows=1)
    x, y = CLEAR_POINTS[4]
    desktop.move(1280 + x, y)
    # Its OK button is pressed with the pointer, on the shared monitor.
    one_message(checks, program, "that the monitor is not shared, and how to share it or forget the choice",
                ("écran", "partage", "screencast-token"))

    check_readout(checks, program, CLEAR_POINTS[3], COLOURS[3], "field 3 of the shared monitor")
    wait_text(program, "Edit2", hex_text(COLOURS[3]), timeout=10)
    kept = captured(program)
    # Shown, not yet captured: a pointer taken as resting there would capture it.
    check_readout(checks, program, CLEAR_POINTS[0], COLOURS[0], "field 0 of the shared monitor")
    shown = readout(program)
    desktop.move(1280 + x + 40, y + 30)
    rest_longer_than_the_delay()
    checks.equal("on the second monitor, the readout stays as it was", readout(program), shown)
    checks.equal("on the second monitor, nothing captured", captured(program), kept)
    checks.equal("the message shown once", program.boxes(), [])

    # Back on the shared monitor. In two of five CI runs, mutter's stream did not bring the
    # pointer's first place there; its next move did. That second move is made and said, so that
    # a pointer that never comes back still fails.
    x, y = CLEAR_POINTS[7]
    desktop.move(x, y)
    want = (position_text(x, y), rgb_text(COLOURS[7]), hex_text(COLOURS[7]))
    try:
        wait_until(f"the readout {want}", lambda: readout(program) == want, timeout=5)
    except Failure:
        print("back on the shared monitor: the first move brought no readout; the pointer moved once more")
        check_readout(checks, program, (x + 1, y + 1), COLOURS[7], "field 7, back on the shared monitor")
    wait_text(program, "Edit2", hex_text(COLOURS[7]), timeout=10)
    checks.equal("the message shown once", program.boxes(), [])
    checks.equal("exit code", program.close(), 0)


def test_portal_killed(run, checks):
    """The portal killed while its dialog shows: the program says so once, and goes on."""
    desktop = run.desktop
    desktop.show_colours(0, 4, COLOURS)
    program = run.launch()
    program.wait_shown()
    start_sampling(desktop, program)
    wait_until("the sharing dialog", share_dialog, timeout=30, interval=0.1)
    kill_bus_service(desktop, "org.freedesktop.portal.Desktop")
    one_message(checks, program, "that the portal has gone", ("portail", "arrêté"))
    desktop.move(*CLEAR_POINTS[0])
    time.sleep(2)
    checks.equal("the message shown once", program.boxes(), [])
    checks.equal("the portal not started again by the program", desktop.bus.has_owner("org.freedesktop.portal.Desktop"),
                 False)
    checks.true("always on top again", program.window().topmost)
    checks.equal("exit code", program.close(), 0)


def test_token_replaced(run, checks):
    """A token file the portal would refuse: one dialog, a new token in its place, and none at the next start."""
    desktop = run.desktop
    desktop.show_colours(0, 4, COLOURS)
    folder = desktop.folder / "state" / "tambrel"
    folder.mkdir(parents=True, mode=0o700)
    (folder / "screencast-token").write_text("not-a-token-of-the-portal\n")
    (folder / "screencast-token").chmod(0o600)
    program, _window = start_shared(run)
    check_readout(checks, program, CLEAR_POINTS[3], COLOURS[3], "field 3")
    checks.equal("no message", program.boxes(), [])
    checks.equal("exit code of the first start", program.close(), 0)
    check_token(checks, run)
    token = (folder / "screencast-token").read_text().strip()
    checks.true("the token replaced by one of the portal's", token != "not-a-token-of-the-portal", token)

    program = run.launch()
    program.wait_shown()
    start_sampling(desktop, program)
    check_readout(checks, program, CLEAR_POINTS[0], COLOURS[0], "field 0 at the second start")
    checks.equal("no sharing dialog at the second start", share_dialog(), None)
    checks.equal("exit code of the second start", program.close(), 0)


def test_sharing_ended(run, checks):
    """The sharing ended from outside (the desktop's portal killed): the program says so once, and
    samples again without a restart and without a dialog, on its token."""
    desktop = run.desktop
    desktop.show_colours(0, 4, COLOURS)
    program, _window = start_shared(run)
    check_readout(checks, program, CLEAR_POINTS[3], COLOURS[3], "field 3")
    kill_bus_service(desktop, "org.freedesktop.impl.portal.desktop.gnome")
    message = one_message(checks, program, "that the sharing has ended, and comes back by itself",
                          ("partage", "reprend"))
    checks.true("the message does not blame PipeWire, which still runs", "PipeWire" not in message, message)
    for index in (0, 7, 4):
        check_readout(checks, program, CLEAR_POINTS[index], COLOURS[index], f"field {index} after the end")
    checks.equal("no sharing dialog", share_dialog(), None)
    checks.equal("the message shown once", program.boxes(), [])
    checks.equal("exit code", program.close(), 0)
    check_token(checks, run)


def test_kde_position(run, checks):
    """On KWin, over a native Wayland window: the position follows the pointer. KWin's virtual
    monitor shares the pointer but never its picture (KWin's own picture of the screen shows the
    colours), so the program says once that it cannot read the colours, and goes on."""
    desktop = run.desktop
    desktop.show_colours(0, 4, COLOURS)
    program = run.launch()
    window = program.wait_shown()
    checks.equal("caption", window.text, "Tambrel v3.5 1280 x 800 f=100%")
    start_sampling(desktop, program, tries=3)
    wait_until("the sharing dialog", kde_session.share_dialog, timeout=30, interval=0.1)
    checks.true("'Allow restoring on future sessions' ticked by default", remember_ticked(kde_session.share_dialog()))
    desktop.answer_share_dialog()
    screen = desktop.shot(0, 0, 1280, 800)
    for index, point in CLEAR_POINTS.items():
        checks.equal(f"the screen at {point}, field {index}", screen.pixel(*point), COLOURS[index])

    close_no_picture_message(checks, program, CLEAR_POINTS[0])
    for index in (0, 3, 7, 4, 5):
        check_position(checks, program, CLEAR_POINTS[index], f"field {index}")
    # The right columns of the program's own window count as outside it: an X11 window, read through X11.
    left, top, width, height = program.window().client
    point = (left + width - 5, top + height // 2)
    colour = desktop.shot(*point, 1, 1).pixel(*point)
    check_readout(checks, program, point, colour, "the program's own window, below its sampling margin")
    checks.equal("the message shown once", program.boxes(), [])
    checks.equal("no second sharing dialog", kde_session.share_dialog(), None)
    checks.equal("exit code", program.close(), 0)
    check_token(checks, run)


def test_kde_two_monitors(run, checks):
    """On KWin, two monitors chosen one by one in the dialog, the second upright beside the first:
    KDE's portal gives their streams no place on the desktop, and the position follows the pointer
    over both all the same."""
    desktop = run.desktop
    desktop.show_colours(0, 4, COLOURS)
    desktop.show_colours(1, 4, SECOND_COLOURS)
    program = run.launch()
    program.wait_shown()
    # With two monitors, KWin's first motion of the pointer did not reach the program's window.
    desktop.move(10, 10)
    start_sampling(desktop, program, tries=3)
    desktop.answer_share_dialog(rows=2)
    close_no_picture_message(checks, program, CLEAR_POINTS[0])
    for index in (3, 4):
        check_position(checks, program, CLEAR_POINTS[index], f"field {index} of the first monitor")
    # The second monitor, below the first one's height too, and the monitors' common edge, either side.
    for point in ((1280 + 150, 180), (1280 + 700, 600), (1280 + 400, 1200), (2079, 1279), (1279, 100), (1280, 100)):
        check_position(checks, program, point, "the monitors")
    checks.equal("the message shown once", program.boxes(), [])
    checks.equal("exit code", program.close(), 0)


def close_no_picture_message(checks, program, point):
    """Moves the pointer to `point`, where KWin shares it without the picture: checks the program's
    message that it cannot read the colours, and closes it. Without pictures KWin sends the pointer
    only when it moves, and a move made before the program's streams have started is never sent:
    until the message comes, the pointer is nudged a pixel and back, as a hand on the mouse would."""
    x, y = point
    nudges = itertools.cycle(((x + 1, y), (x, y)))

    def nudged_boxes():
        program.desktop.move(*next(nudges))
        return program.boxes()
    box = wait_until("the program's message box", nudged_boxes, timeout=15, interval=0.2)[0]
    program.desktop.move(x, y)
    checks.equal("message box caption", box.text, "Tambrel")
    message = " ".join(box.labels())
    print(f"the message: {message!r}")
    checks.true("the message says that the desktop gives the pointer but not the screen's picture",
                "pointeur" in message and "image" in message, message)
    program.press("Tambrel", "OK")
    wait_until("the message box to close", lambda: not program.boxes(), timeout=10)


def check_position(checks, program, point, what):
    """Moves the pointer to `point` and checks the position that the window shows. On a monitor
    that the pointer had not yet been on, the position comes once that monitor's picture is taken
    as missing, after three seconds."""
    program.desktop.move(*point)
    try:
        wait_text(program, "Label1", position_text(*point), timeout=10)
    except Failure:
        checks.equal(f"position over {what} at {point}", readout(program)[0], position_text(*point))


class Run(TestRun):
    """A test of the Linux program in its own session."""

    def __init__(self, binary, folder, desktop):
        super().__init__(desktop, folder)
        self.binary = binary

    def launch(self, settings=None):
        program = Program(self.desktop, self.folder / f"program{len(self.programs) + 1}", settings, binary=self.binary)
        self.programs.append(program)
        return program.start()


TESTS = {name[len("test_"):]: test for name, test in globals().items() if name.startswith("test_")}
SESSIONS = {"two_monitors": {"monitors": 2}, "unshared_monitor": {"monitors": 2}, "scaled": {"scale": 2}, "kde_two_monitors": {"monitors": 2}}


def session(test, folder, fake_pointer):
    if test.startswith("kde_"):
        return kde_session.KdeDesktop(folder, fake_pointer, **SESSIONS.get(test, {}))
    return GnomeDesktop(folder, **SESSIONS.get(test, {}))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True, type=Path)
    parser.add_argument("--fake-pointer", required=True, type=Path)
    parser.add_argument("--work", required=True, type=Path)
    parser.add_argument("test", choices=TESTS)
    args = parser.parse_args()
    folder = args.work / "runs" / args.test
    desktop = session(args.test, folder / "session", args.fake_pointer.resolve())
    missing = desktop.missing_tools()
    if missing:
        print(f"{args.test}: skipped: missing {', '.join(missing)}")
        return SKIPPED
    run = Run(args.binary.resolve(), folder, desktop)
    code = run_checked(args.test, TESTS[args.test], run)
    if code and run.desktop.portal_crashed and not os.environ.get("TAMBREL_E2E_AGAIN"):
        # Not the program's fault: once more, on a new D-Bus session with new portals.
        print(f"{args.test}: the desktop's portal crashed; running the test again in a new session", flush=True)
        env = {key: value for key, value in os.environ.items() if key != "TAMBREL_E2E_SESSION"}
        os.execve(sys.executable, [sys.executable, *sys.argv], dict(env, TAMBREL_E2E_AGAIN="1"))
    return code


if __name__ == "__main__":
    sys.exit(main())
