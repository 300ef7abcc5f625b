#!/usr/bin/python3
"""End-to-end tests of the real Linux program on a private X display.

    /usr/bin/python3 e2e_linux.py --binary build/linux/tambrel --package DEB --work DIR TEST

Each TEST starts its own display and D-Bus session, and runs the program from a fresh folder of
its own. The window's layout, texts and settings bytes are those of tambrel.exe: the tables, the
geometry helpers and the tests both programs pass word for word come from the Windows tests
(tests/e2e/e2e.py).
"""

import argparse
import grp
import json
import os
import pwd
import re
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree


def _own_session_bus():
    """Runs this script again on a D-Bus session of its own, with a runtime folder of its own.

    The AT-SPI bus launcher keeps its socket in $XDG_RUNTIME_DIR (or ~/.cache): tests running at
    the same time would otherwise take each other's. It also starts with the session's display,
    and gives up on one it cannot open (an empty DISPLAY, as CI has): the session gets none, and
    each test gives its program the private display it runs on.
    """
    if os.environ.get("TAMBREL_E2E_SESSION"):
        return
    runtime = tempfile.mkdtemp(prefix="tambrel-e2e-")
    try:
        env = dict(os.environ, TAMBREL_E2E_SESSION="1", XDG_RUNTIME_DIR=runtime)
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        code = subprocess.run(["dbus-run-session", "--", sys.executable, *sys.argv], env=env).returncode
    finally:
        # A program that asks for the screen-cast portal has the bus start it, and with it the
        # document portal, whose file system there outlives the bus, and cannot be removed.
        if "doc" in os.listdir(runtime):
            subprocess.run(["fusermount3", "-u", "-z", str(Path(runtime) / "doc")], capture_output=True, timeout=10)
        shutil.rmtree(runtime, ignore_errors=True)
    sys.exit(code)


if __name__ == "__main__":
    _own_session_bus()

from linux_desktop import Failure, LinuxDesktop, Program, _descendants, _die_with_parent, _stop, wait_until  # noqa: E402
import pyatspi  # noqa: E402  (after linux_desktop, which finds Debian's)
from gi.repository import GLib  # noqa: E402
# tests/e2e, put on the path by linux_desktop.
from e2e import (ACCESSIBLE, COMPACT_HEIGHT, CONTROLS, COPY_PANELS, DETAIL_CONTROLS, FULL_HEIGHT,  # noqa: E402
                 LABELLED_BY, READING_ORDER, SPOKEN, TOGGLES, LEFT, TOP, WIDTH, Skip, accessible_name, centre, check_accessible_names,
                 close_after_theme_change, commonest_colour, controls, copy_four_forms, free_point, run_click,
                 TestRun, run_checked, settings_file, start_sampling, text_of, wait_box, wait_text)
from harness import _compiled_locales, solid_png  # noqa: E402
from virtual_pointer import VirtualPointer  # noqa: E402
from e2e import keys_do_what_clicks_do, test_delay_field, test_entry, test_field_frames, test_start_under_the_pointer  # noqa: E402,F401

# The control set's roles, as AT-SPI names them.
ROLE_NAMES = {"label": "label", "picture": "image", "button": "push button", "toggle": "check box",
              "pane": "panel", "field": "text", "list": "combo box"}


def text_in(window, name):
    child = controls(window).get(name)
    return child.text if child else None


def screen_pixel(desktop, window, x, y):
    """The colour on the screen at client-area point (x, y)."""
    point = window.screen_point(x, y)
    return desktop.shot(*point, 1, 1).pixel(*point)


# The frame the program asks of the window manager (Motif hints; openbox keeps its own buttons).
MWM_HINTS_FUNCTIONS, MWM_HINTS_DECORATIONS = 1, 2
MWM_FUNC_RESIZE, MWM_FUNC_MOVE, MWM_FUNC_MINIMIZE, MWM_FUNC_MAXIMIZE, MWM_FUNC_CLOSE = 2, 4, 8, 16, 32
MWM_DECOR_MINIMIZE, MWM_DECOR_MAXIMIZE = 32, 64


def motif_hints(desktop, window):
    """flags, functions and decorations of the window's _MOTIF_WM_HINTS."""
    values = desktop.xprop(window.xid, "_MOTIF_WM_HINTS").partition("= ")[2].split(",")
    return tuple(int(value, 0) for value in values[:3]) if len(values) >= 3 else (0, 0, 0)


def test_start(run, checks):
    desktop = run.desktop
    desktop.move(10, 10)
    program = run.launch()
    window = program.wait_shown()
    checks.equal("caption", window.text, "Tambrel v3.5 1280 x 1024 f=100%")
    checks.equal("outer rectangle", window.rect, (LEFT, TOP, WIDTH, FULL_HEIGHT))
    checks.true("always on top", window.topmost)
    flags, functions, decorations = motif_hints(desktop, window)
    checks.equal("frame asked for: sizeable, movable, closable, no minimise or maximise",
                 (flags & MWM_HINTS_FUNCTIONS, functions & (MWM_FUNC_RESIZE | MWM_FUNC_MOVE | MWM_FUNC_CLOSE
                                                            | MWM_FUNC_MINIMIZE | MWM_FUNC_MAXIMIZE)),
                 (MWM_HINTS_FUNCTIONS, MWM_FUNC_RESIZE | MWM_FUNC_MOVE | MWM_FUNC_CLOSE))
    checks.true("no minimise or maximise button asked for",
                not flags & MWM_HINTS_DECORATIONS or not decorations & (MWM_DECOR_MINIMIZE | MWM_DECOR_MAXIMIZE))
    checks.equal("pointer moved to the screen's centre", desktop.pointer(), (640, 512))

    shown = [child for child in window.children if child.visible]
    checks.equal("controls shown", len(shown), len(CONTROLS), detail=shown)
    found = controls(window)
    for name, (left, top, width, height, text) in CONTROLS.items():
        if not checks.true(f"{name} at {left}, {top}", name in found):
            continue
        child = found[name]
        if width is not None:
            checks.equal(f"{name} size", child.rect[2:], (width, height))
        # A tick over the window may already have run; a swatch's text is its colour.
        if (text or child.role == "text") and name not in ("Label1", "Label_temps"):
            checks.equal(f"{name} text", child.text, text)
        checks.true(f"{name} visible", child.visible)
    if "Edit1" in found:
        checks.true("Edit1 has the focus", found["Edit1"].focus)

    checks.equal("window background on screen", desktop.shot(*free_point(window), 1, 1).data, bytes((240, 240, 240)))
    if "Panel_s1" in found:
        checks.equal("Panel_s1 colour on screen", commonest_colour(desktop, window, found["Panel_s1"]), (210, 210, 210))
    if "Panel3" in found:
        checks.equal("Panel3 colour on screen", commonest_colour(desktop, window, found["Panel3"]), (208, 240, 217))

    if "Image1" in found:
        left, top = found["Image1"].rect[:2]
        # Its top rows lie under Panel4.
        checks.equal("Image1: the silver arrow", screen_pixel(desktop, window, left + 16, top + 12), (192, 192, 192))
        checks.equal("Image1: transparent beside the arrow", screen_pixel(desktop, window, left + 1, top + 30),
                     (240, 240, 240))
    if "SpeedButton_couleur" in found:
        left, top, width, height = found["SpeedButton_couleur"].rect
        x, y = window.screen_point(left, top)
        shot = desktop.shot(x, y, width, height)
        colours = {tuple(shot.data[i:i + 3]) for i in range(0, len(shot.data), 3)}
        checks.true("SpeedButton_couleur: the palette glyph, red square and blue title bar",
                    {(255, 0, 0), (0, 0, 192)} <= colours)

    checks.equal("exit code", program.close(), 0)
    checks.equal("settings file", program.settings(), settings_file("2000", "maxi", "clair", "0"))
    checks.true("nothing written to the user's settings folder", not (run.folder / "config" / "tambrel").exists())


def test_start_at_scales(run, checks):
    """At every desktop scale, the start's pointer lies on the window's own surface and sampling
    starts, as at 100 %: a scale from Xft.dpi (which also enlarges openbox's title bar) or from
    QT_SCALE_FACTOR, on a screen of 1280 x 1024 of the program's pixels."""
    # case: (screen, Xft.dpi, QT_SCALE_FACTOR, scale index)
    cases = {
        "150 % from Xft.dpi": ((1920, 1536), 144, 1.0, "2"),
        "200 % from Xft.dpi": ((2560, 2048), 192, 1.0, "4"),
        "150 % from QT_SCALE_FACTOR": ((1920, 1536), None, 1.5, "2"),
        "200 % from QT_SCALE_FACTOR": ((2560, 2048), None, 2.0, "4"),
    }
    for case, (screen, dpi, factor, index) in cases.items():
        run.use_desktop(screen=screen, dpi=dpi)
        desktop = run.desktop
        centre_point = (screen[0] // 2, screen[1] // 2)
        desktop.move(10, 10)
        program = run.launch(settings_file("2000", "maxi", "clair", index), scale=factor)
        try:
            window = program.wait_shown()
        except Failure as failure:
            checks.fail(f"{case}: {failure}")
            continue
        percent = round(window.scale * 100)
        checks.equal(f"{case}: caption", window.text, f"Tambrel v3.5 1280 x 1024 f={percent}%")
        checks.equal(f"{case}: pointer at the screen's centre", desktop.pointer(), centre_point)
        left, top = window.client[:2]
        x, y = (centre_point[0] - left) / window.scale, (centre_point[1] - top) / window.scale
        # Label1 as it first shows, "X Y" in 24 x 18: the first tick over the window widens it.
        rects = {name: (35, 147, 24, 18) if name == "Label1" else child.rect
                 for name, child in controls(window).items() if child.visible}
        under = [name for name, (l, t, w, h) in rects.items() if 0 <= x - l < w and 0 <= y - t < h]
        checks.equal(f"{case}: controls under the pointer, at {x:g}, {y:g} in the client area", under, [])
        try:
            wait_text(program, "Label_temps", "--- s")
            checks.equal(f"{case}: Label1 text", text_of(program, "Label1"), "X,Y :   640,  512")
            spot = run.paint((0x65, 0x43, 0x21), 60, 60)
            desktop.move(*spot)
            wait_text(program, "Panel_s2", "#654321")
        except Failure as failure:
            checks.fail(f"{case}: {failure}")
        checks.equal(f"{case}: exit code", program.close(), 0)


def _as_nobody():
    """For a process started as root: it runs as nobody, and ends with the test."""
    os.setgid(grp.getgrnam("nogroup").gr_gid)
    os.setuid(pwd.getpwnam("nobody").pw_uid)
    _die_with_parent()  # after the change of user, which clears it


class Sway:
    """A headless sway, with its XWayland started at once. sway refuses to run as root: it runs as
    nobody, and so does what it starts."""

    def __init__(self, run):
        if shutil.which("sway") is None:
            raise Skip("sway is not installed (Debian package sway)")
        if os.geteuid() != 0:
            raise Skip("needs root, to run sway as nobody")
        self.folder = run.folder / "sway"
        self.runtime = self.folder / "runtime"
        self.runtime.mkdir(parents=True, mode=0o700)
        (self.folder / "config").write_text("xwayland force\noutput HEADLESS-1 resolution 1280x1024\n")
        shutil.chown(self.folder, "nobody", "nogroup")
        shutil.chown(self.runtime, "nobody", "nogroup")
        self.env = {"PATH": os.environ["PATH"], "HOME": str(self.folder), "XDG_RUNTIME_DIR": str(self.runtime),
                    "WLR_BACKENDS": "headless", "WLR_LIBINPUT_NO_DEVICES": "1", "WLR_RENDERER": "pixman"}
        with open(self.folder / "sway.log", "wb") as log:
            sway = subprocess.Popen(["sway", "-c", str(self.folder / "config")], env=self.env, cwd=self.folder,
                                    stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                                    preexec_fn=_as_nobody)
        run.desktop.processes.append(sway)
        self.process = sway
        self.socket = wait_until("sway's IPC socket", lambda: next(self.runtime.glob("sway-ipc.*"), None), timeout=20)

    def swaymsg(self, *args):
        result = subprocess.run(["swaymsg", "-s", str(self.socket), *args], env=self.env, capture_output=True,
                                text=True, timeout=20, preexec_fn=_as_nobody)
        return result.stdout

    def windows(self, prefix="Tambrel v"):
        """sway's windows whose title starts with `prefix`: (kind of node, title, client rectangle
        on the screen)."""
        found = []
        def walk(node):
            if (node.get("name") or "").startswith(prefix):
                outer, client = node["rect"], node["window_rect"]
                found.append((node["type"], node["name"], (outer["x"] + client["x"], outer["y"] + client["y"],
                                                           client["width"], client["height"])))
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)
        tree = self.swaymsg("-t", "get_tree")
        if tree:
            walk(json.loads(tree))
        return found

    def wait_window(self, prefix="Tambrel v"):
        try:
            return wait_until("the program's window under sway", lambda: self.windows(prefix), timeout=30)[0]
        except Failure as failure:
            raise Failure(f"{failure}; sway's log ends: {(self.folder / 'sway.log').read_text(errors='replace')[-600:]}")

    def stop(self):
        _stop(self.process)

    def close(self, title):
        self.swaymsg(f'[title="^{re.escape(title)}$"]', "kill")
        wait_until("the program's close", lambda: not self.windows(), timeout=20)


def test_sway(run, checks):
    """sway (a tiling desktop, headless) floats the window at its own size rather than tiling it,
    and the window can still be resized there. The program runs as nobody, started by sway."""
    sway = Sway(run)
    program = Program(run.desktop, sway.folder / "program", binary=run.binary)
    shutil.chown(program.folder, "nobody", "nogroup")
    sway.swaymsg("exec", f"cd {program.folder} && exec ./tambrel >program.log 2>&1")
    kind, title, _ = sway.wait_window()
    checks.equal("floating, not tiled", kind, "floating_con")
    # sway draws its frame outside the X window: the program's outer size is all client area. The
    # settings load gives the window its caption, then its height.
    try:
        wait_until("the window at its own size", lambda: sway.windows()[0][2][2:] == (WIDTH, FULL_HEIGHT), timeout=10)
    except Failure as failure:
        checks.fail(f"{failure}: it is {sway.windows()[0][2][2:]}")
    # 400 x 400 with sway's title bar and borders.
    sway.swaymsg(f'[title="^{title}$"]', "resize", "set", "400", "400")
    try:
        wait_until("the window resized by the desktop",
                   lambda: all(360 <= side <= 400 for side in sway.windows()[0][2][2:]), timeout=10)
    except Failure as failure:
        checks.fail(f"{failure}: it is {sway.windows()[0][2][2:]}")
    sway.close(title)
    checks.equal("settings file", program.settings(), settings_file("2000", "maxi", "clair", "0"))


def test_sway_first_entry(run, checks):
    """Under sway, the pointer's first time over the window and off it starts sampling, as on the
    other desktops. XWayland's pointer starts at the screen's centre, where the window appears;
    sway places the window, a title bar lower, only after its first activation, and X11 tells a
    window that moves under a resting pointer nothing, where Windows sends it a pointer move. Here
    the desktop's pointer comes onto the window over a control (Panel_s2), which by itself switches
    nothing on, then goes off onto an X11 window of one colour: the readout shows it.

    The program runs as root, let onto XWayland by nobody, on this test's session bus, where AT-SPI
    reads it. No screen-cast portal serves there: the program reads what XWayland gives."""
    sway = Sway(run)
    sway.swaymsg("exec", f"echo $DISPLAY >{sway.folder / 'display'}")
    display = wait_until("XWayland's display", lambda: (sway.folder / "display").exists()
                         and (sway.folder / "display").read_text().strip(), timeout=20)
    subprocess.run(["xhost", "+si:localuser:root"], env=dict(sway.env, DISPLAY=display), capture_output=True, check=True, timeout=20,
                   preexec_fn=_as_nobody)
    wayland = wait_until("sway's Wayland socket", lambda: next(sway.runtime.glob("wayland-[0-9]"), None), timeout=20)
    pointer = VirtualPointer(wayland, 1280, 1024)
    try:
        _first_entry(run, checks, sway, display, wayland, pointer)
    finally:
        # Before the pointer goes: XWayland would dump core.
        sway.stop()
        pointer.close()


def _first_entry(run, checks, sway, display, wayland, pointer):
    program = run.launch(environment={"DISPLAY": display, "WAYLAND_DISPLAY": str(wayland), "SWAYSOCK": str(sway.socket)})
    wait_until("the main window with its caption",
               lambda: (window := program.window()) and window.text.startswith("Tambrel v"), timeout=30)
    kind, title, (left, top, _, _) = sway.wait_window()
    checks.equal("floating, not tiled", kind, "floating_con")

    # Tiled, it fills the screen under the floating program.
    png = run.folder / "paint.png"
    solid_png(png, (0x65, 0x43, 0x21), 1280, 1024)
    run.desktop.spawn(["display", "-title", "paint", str(png)], env=dict(run.desktop.env, DISPLAY=display),
                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    sway.wait_window("paint")

    pointer.move(left + 150, top + 180)
    # A pointer at rest keeps the colour it arrived on, and the helper may draw itself late: the
    # pointer goes on moving by a pixel until the readout shows the helper's colour. XWayland's
    # place for the pointer over a tiled window is not sway's: only the colour tells.
    moves = iter(range(1_000_000))
    try:
        wait_until("Panel_s2 to read '#654321'",
                   lambda: pointer.move(100 + next(moves) % 2, 100) or text_of(program, "Panel_s2") == "#654321",
                   timeout=10, interval=0.2)
    except Failure as failure:
        checks.fail(f"{failure}; Panel_s2 reads {text_of(program, 'Panel_s2')!r}, "
                    f"Label_temps {text_of(program, 'Label_temps')!r}")
    sway.close(title)


def _work_area(desktop):
    """The desktop's work area (_NET_WORKAREA of the current desktop) as left, top, width, height."""
    values = desktop.run(["xprop", "-root", "_NET_WORKAREA"]).partition("= ")[2].split(",")
    return tuple(int(value) for value in values[:4])


def test_maximise_and_restore(run, checks):
    """The desktop's maximise fills the work area with the whole window, and restore brings back
    its size and place; twice over, as the second round once kept the first one's leftovers."""
    desktop = run.desktop
    program = run.launch()
    window = program.wait_shown()
    before = window.rect
    area = _work_area(desktop)
    for round in (1, 2):
        desktop.run(["wmctrl", "-i", "-r", hex(window.xid), "-b", "add,maximized_vert,maximized_horz"], check=True)
        try:
            wait_until(f"round {round}: the window filling the work area {area}",
                       lambda: program.window().rect == area, timeout=10)
        except Failure as failure:
            checks.fail(f"{failure}; it is at {program.window().rect}")
        desktop.run(["wmctrl", "-i", "-r", hex(window.xid), "-b", "remove,maximized_vert,maximized_horz"], check=True)
        try:
            wait_until(f"round {round}: the window back at {before}", lambda: program.window().rect == before,
                       timeout=10)
        except Failure as failure:
            checks.fail(f"{failure}; it is at {program.window().rect}")
    # Restored, the window is the form's again: the layout toggle gives it its compact height.
    run_click(program, program.window(), "Panel_mini")
    wait_until("the compact height", lambda: program.window().rect == (*before[:3], COMPACT_HEIGHT), timeout=5)
    checks.equal("exit code", program.close(), 0)


def test_sampling(run, checks):
    desktop = run.desktop
    colour = (0x12, 0x34, 0x56)
    program = run.launch()
    window = program.wait_shown()
    # Opened after the program and so active, the helper window overlaps the program's left edge.
    spot = run.paint(colour, 350, 400)
    overlap = (LEFT + 30, 450)
    checks.true("the window stays above the newer helper window",
                desktop.shot(*overlap, 1, 1).pixel(*overlap) != colour)

    start_sampling(desktop, program)
    desktop.move(*spot)
    rested = time.monotonic()
    # A reading of the window takes a few tenths of a second, one control after the other: Edit1
    # is read in the same reading that first shows the colour, well before the capture is due,
    # and the other displays of that tick in the next.
    window = wait_until("Panel_s1 to read ' 18, 52, 86'",
                        lambda: (w := program.window()) and text_in(w, "Panel_s1") == " 18, 52, 86" and w, timeout=5)
    checks.equal("Edit1 before the delay", text_in(window, "Edit1"), "")
    window = program.window()
    found = controls(window)
    checks.equal("Panel_s2 text", found["Panel_s2"].text, "#123456")
    checks.equal("Label1 text", found["Label1"].text, "X,Y :   450,  500")
    checks.equal("Panel4 colour on screen", commonest_colour(desktop, window, found["Panel4"]), colour)
    checks.equal("Panel4 colour for assistive tools", found["Panel4"].text, "#123456")

    wait_text(program, "Edit1", " 18, 52, 86", timeout=10)
    checks.true("captured after the delay, not at once", time.monotonic() - rested >= 1.5)
    window = program.window()
    found = controls(window)
    checks.equal("Edit2 text", found["Edit2"].text, "#123456")
    checks.equal("Panel2 colour on screen", commonest_colour(desktop, window, found["Panel2"]), colour)
    checks.equal("Panel2 colour for assistive tools", found["Panel2"].text, "#123456")
    checks.equal("exit code", program.close(), 0)


def _related(child, relation):
    """The names of the objects that `child` has `relation` to."""
    return [target.name for r in child.node.getRelationSet() if r.getRelationType() == relation
            for target in (r.getTarget(i) for i in range(r.getNTargets()))]


def test_accessibility(run, checks):
    """What a screen reader reads: names, roles, hints, linked labels, the countdown's value, a
    panel pressed through its action, and the window's icon name."""
    desktop = run.desktop
    program = run.launch()
    window = program.wait_shown()
    checks.equal("icon name", desktop.xprop(window.xid, "_NET_WM_ICON_NAME"),
                 '_NET_WM_ICON_NAME(UTF8_STRING) = "Tambrel"')
    found = controls(window)
    check_accessible_names(checks, found, ROLE_NAMES)
    for field, label in LABELLED_BY.items():
        checks.equal(f"{field} labelled by {label}", _related(found[field], pyatspi.RELATION_LABELLED_BY),
                     [accessible_name(label)])
        checks.equal(f"{label} labels {field}", _related(found[label], pyatspi.RELATION_LABEL_FOR),
                     [accessible_name(field)])
    pressable = [name for name, (role, *_) in ACCESSIBLE.items() if role in ("button", "toggle")]
    for name in pressable:
        action = found[name].node.queryAction()
        checks.equal(f"{name} actions", [action.getName(i) for i in range(action.nActions)], ["Press"])
    for name, (role, *_) in ACCESSIBLE.items():
        checks.equal(f"{name} focusable", found[name].node.getState().contains(pyatspi.STATE_FOCUSABLE),
                     role in ("field", "list"))

    # The countdown keeps its name while its value counts down.
    spot = run.paint((0x12, 0x34, 0x56), 350, 400)
    start_sampling(desktop, program)
    desktop.move(*spot)
    seen = set()
    def counted():
        countdown = controls(program.window())["Label_temps"]
        checks.equal("countdown name while it counts", countdown.name,
                     accessible_name("Label_temps") + " : " + countdown.text)
        seen.add(countdown.text)
        return len({text for text in seen if re.fullmatch(r"[0-9]\.[0-9] s", text)}) >= 3
    wait_until("the countdown to show three times", counted, timeout=10, interval=0.2)
    wait_text(program, "Edit2", "#123456", timeout=10)
    found = controls(program.window())
    checks.equal("Edit1 value", found["Edit1"].text, " 18, 52, 86")
    checks.equal("Panel_s2 value", (found["Panel_s2"].name, found["Panel_s2"].text),
                 (accessible_name("Panel_s2") + " : #123456", "#123456"))

    # Pressed from the assistive tool, the panel does what a click does.
    mini = controls(program.window())["Panel_mini"].node.queryAction()
    checks.true("Panel_mini pressed", mini.doAction(0))
    wait_text(program, "Panel_mini", "maxi", timeout=5)
    mini = controls(program.window())["Panel_mini"]
    checks.equal("Panel_mini pressed, as it says", (mini.node.getState().contains(pyatspi.STATE_CHECKED), mini.description),
                 TOGGLES["Panel_mini"][1][1:])
    checks.equal("exit code", program.close(), 0)


# Every boundary a reader asks for: character, word start and end, sentence, line.
BOUNDARIES = (pyatspi.TEXT_BOUNDARY_CHAR, pyatspi.TEXT_BOUNDARY_WORD_START, pyatspi.TEXT_BOUNDARY_WORD_END,
              pyatspi.TEXT_BOUNDARY_SENTENCE_START, pyatspi.TEXT_BOUNDARY_LINE_START)


def check_text_offsets(checks, what, node):
    """Each text call a reader makes, at every offset of `node`'s text and one past its end, answers
    within a second and inside the text."""
    text = node.queryText()
    whole = text.getText(0, -1)
    slow = []
    for offset in range(len(whole) + 2):
        for boundary in BOUNDARIES:
            for call in (text.getTextAtOffset, text.getTextBeforeOffset, text.getTextAfterOffset):
                began = time.monotonic()
                piece, start, end = call(offset, boundary)
                if time.monotonic() - began > 1 or not (0 <= start <= end <= len(whole)) \
                        or whole[start:end] != piece:
                    slow.append((call.__name__, offset, boundary, piece, start, end))
        text.getCharacterAtOffset(min(offset, len(whole)))
        text.getCharacterExtents(offset, pyatspi.DESKTOP_COORDS)
    text.getNSelections()
    checks.equal(f"{what} ({whole!r}): text calls out of bounds or slower than a second", slow, [])


class Announcements:
    """What the program asks screen readers to say: notifications shown, as Orca presents them."""

    def __init__(self):
        self.said = []
        pyatspi.Registry.registerEventListener(self._event, "object:state-changed:showing")

    def _event(self, event):
        if event.detail1 and event.source.getRole() == pyatspi.ROLE_NOTIFICATION:
            self.said.append(event.source.name)

    def pump(self):
        context = GLib.MainContext.default()
        while context.iteration(False):
            pass
        return self.said

    def wait(self, count, timeout=10):
        return wait_until(f"{count} announcements", lambda: len(self.pump()) >= count, timeout=timeout)

    def close(self):
        pyatspi.Registry.deregisterEventListener(self._event, "object:state-changed:showing")


def test_screen_reader(run, checks):
    """What a reader gets from the program: text calls that end, the reading order, each live value
    with its name, the list's items, one announcement per capture and none for the countdown, and
    the palette pressed without waiting for its dialog."""
    desktop = run.desktop
    program = run.launch()
    window = program.wait_shown()
    found = controls(window)
    for name in ("Edit1", "Edit2", "Edit3", "Label_temps", "Panel_s1", "Panel3"):
        check_text_offsets(checks, name, found[name].node)
    order = [name for child in window.children for name, control in found.items() if control.node == child.node]
    checks.equal("reading order", order, list(READING_ORDER))
    for name, (toggle, _) in TOGGLES.items():
        checks.equal(f"{name}: name, pressed, press", (found[name].name, found[name].node.getState().contains(
            pyatspi.STATE_CHECKED), found[name].description), toggle)
    items = [found["ComboBox1"].node.getChildAtIndex(i) for i in range(found["ComboBox1"].node.childCount)]
    checks.equal("the list's items, the selected one selected",
                 [(item.name, item.getRoleName(), item.getState().contains(pyatspi.STATE_SELECTED)) for item in items],
                 [(percent, "list item", percent == "100") for percent in ("100", "125", "150", "175", "200")])

    heard = Announcements()
    spot = run.paint((0x12, 0x34, 0x56), 350, 400)
    start_sampling(desktop, program)
    desktop.move(*spot)
    wait_text(program, "Edit2", "#123456", timeout=10)
    heard.wait(1)
    # At rest, the capture comes again and again: it is not said again.
    seen = []
    def ran_down():
        seen.append(text_of(program, "Label_temps"))
        return "0.0 s" in seen[[i for i, t in enumerate(seen) if t.startswith("1.")][0]:] if any(
            t.startswith("1.") for t in seen) else False
    wait_until("the countdown to run down again", ran_down, timeout=10)
    found = controls(program.window())
    for name, (spoken, value) in SPOKEN.items():
        checks.true(f"{name} read as {spoken!r}", re.fullmatch(spoken, found[name].name), found[name].name)
        if value is not None:
            checks.equal(f"{name}'s text", found[name].text, value)
    checks.equal("announcements of one capture and its countdowns", heard.pump(), ["capturé : 18,52,86, #123456"])

    # The capture key says it again, even at the same spot.
    give_keyboard(desktop, program)
    desktop.key("F8")
    heard.wait(2)
    checks.equal("the capture key's announcement", heard.pump()[1:], ["capturé : 18,52,86, #123456"])
    heard.close()

    # The palette's Press returns at once, then its dialog opens; its fields answer as the program's do.
    began = time.monotonic()
    checks.true("palette pressed", found["SpeedButton_couleur"].node.queryAction().doAction(0))
    checks.true("Press returned before the dialog closed", time.monotonic() - began < 1, f"{time.monotonic() - began:.1f} s")
    dialog = wait_box(program)
    fields = [node for node in _descendants(dialog.node) if node.getRole() in (pyatspi.ROLE_TEXT, pyatspi.ROLE_SPIN_BUTTON)
              and "Text" in pyatspi.utils.listInterfaces(node)]
    checks.true("the dialog's fields found", len(fields) >= 7, f"{len(fields)} fields")
    for node in fields:
        check_text_offsets(checks, f"dialog field {node.name!r}", node)
    desktop.key("Escape")
    wait_until("the dialog to close", lambda: not program.boxes(), timeout=10)
    checks.equal("exit code", program.close(), 0)


def give_keyboard(desktop, program):
    """Activates the program's window, the pointer staying where it is."""
    xid = program.window().xid
    desktop.run(["xdotool", "windowactivate", str(xid)], check=True)
    wait_until("the window to have the keyboard",
               lambda: desktop.run(["xdotool", "getactivewindow"]).strip() == str(xid), timeout=10)


def test_keys(run, checks):
    """Each key does what its click does, from the keyboard alone; the capture key fills the three
    captured fields from the pixel under the pointer, from the window and from another program."""
    desktop = run.desktop
    program = run.launch()
    window = program.wait_shown()
    keys_do_what_clicks_do(run, checks, program, window, lambda: give_keyboard(desktop, program))

    # From another program: the paint window has the keyboard.
    other = run.paint((0, 200, 100), 700, 400)
    desktop.move(*other)
    xid = desktop.run(["xdotool", "search", "--name", "paint-00C864"]).split()[0]
    desktop.run(["xdotool", "windowactivate", xid], check=True)
    wait_until("the other window to have the keyboard",
               lambda: desktop.run(["xdotool", "getactivewindow"]).strip() == xid, timeout=10)
    desktop.key("ctrl+shift+F8")
    wait_text(program, "Edit2", "#00C864", timeout=5)
    checks.equal("exit code", program.close(), 0)


# Speech Dispatcher with one output module, which writes each message to a file: no sound card.
SPEECHD_CONF = """AddModule "file" "sd_generic" "file.conf"
DefaultModule file
LanguageDefaultModule "fr" "file"
AudioOutputMethod "libao"
"""
SPEECHD_FILE_MODULE = """GenericExecuteSynth "printf '%s\\\\n' \\"$DATA\\" >> \\"$TAMBREL_SPEECH_FILE\\""
GenericLanguage "fr" "fr" "utf-8"
AddVoice "fr" "MALE1" "fr"
"""


class Orca:
    """Orca on the test's display and session, speaking French through Speech Dispatcher into a file,
    one line for each utterance (Orca's own log is written only as it ends)."""

    def __init__(self, run):
        desktop, folder = run.desktop, run.folder
        (folder / "speechd" / "modules").mkdir(parents=True, exist_ok=True)
        (folder / "speechd" / "speechd.conf").write_text(SPEECHD_CONF)
        (folder / "speechd" / "modules" / "file.conf").write_text(SPEECHD_FILE_MODULE)
        # libao's null driver: the module's own sound goes nowhere.
        (folder / "speechd-home").mkdir(exist_ok=True)
        (folder / "speechd-home" / ".libao").write_text("default_driver=null\n")
        self.spoken_file = folder / "speech.txt"
        self.log = folder / "orca.log"
        desktop.spawn(["speech-dispatcher", "--run-single", "--config-dir", str(folder / "speechd"),
                       "--communication-method", "unix_socket", "--socket-path", "default", "--timeout", "0"],
                      env=dict(desktop.env, HOME=str(folder / "speechd-home"), TAMBREL_SPEECH_FILE=str(self.spoken_file)),
                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until("Speech Dispatcher's socket",
                   lambda: Path(desktop.env.get("XDG_RUNTIME_DIR", os.environ["XDG_RUNTIME_DIR"]), "speech-dispatcher",
                                "speechd.sock").exists(), timeout=15)
        environment = dict(desktop.env, LANG="fr_FR.UTF-8", LANGUAGE="fr", XDG_CONFIG_HOME=str(folder / "orca-config"),
                           XDG_DATA_HOME=str(folder / "orca-data"))
        self.process = desktop.spawn(["orca", "--replace", "--user-prefs", str(folder / "orca-prefs"),
                                      "--debug-file", str(self.log)], env=environment,
                                     stdout=open(folder / "orca.out", "wb"), stderr=subprocess.STDOUT)
        self.wait_said(r"Lecteur d.écran activé\.", timeout=30)  # Latin-1 has no ’

    def said(self):
        """What reached Speech Dispatcher's file (its module writes Latin-1), line by line."""
        return self.spoken_file.read_bytes().decode("latin-1").splitlines() if self.spoken_file.exists() else []

    def logged(self):
        """What Orca's log says it said, once it has ended."""
        return re.findall(r"SPEECH OUTPUT: '(.*)'\s*[\[{]", self.log.read_text(errors="replace"))

    def wait_said(self, pattern, after=0, timeout=15):
        return wait_until(f"Orca to say {pattern!r}",
                          lambda: [text for text in self.said()[after:] if re.fullmatch(pattern, text)], timeout=timeout)

    def stop(self):
        self.process.send_signal(signal.SIGINT)
        self.process.wait(timeout=20)


def test_orca(run, checks):
    """Orca itself, as a blind user hears the program: the tab stops, the capture key's capture said
    once, a capture at rest said once and its countdowns never, and flat review reading each
    display's name with what it shows."""
    desktop = run.desktop
    orca = Orca(run)
    program = run.launch()
    program.wait_shown()
    spot = run.paint((0x12, 0x34, 0x56), 350, 400)
    give_keyboard(desktop, program)
    orca.wait_said(r"Tambrel v3\.5 .* cadre\.")
    for field in (r"dièse", r"2000\.", r"100\.", r"couleur en RVB texte\."):
        heard = len(orca.said())
        desktop.key("Tab")
        orca.wait_said(field, after=heard)

    desktop.move(*spot)
    give_keyboard(desktop, program)
    heard = len(orca.said())
    desktop.key("F8")
    orca.wait_said(r"notification capturé : 18,52,86, #123456\.", after=heard)

    # Flat review, from the top line down: each display is read with what it shows. (Orca 43 goes
    # back and forth among the rows the tall copy panel spans: only the top rows are checked.)
    # The keypad's keys by their names with Num Lock off, as Orca binds them: asked for as KP_7 and
    # KP_9, xdotool may switch Num Lock on to type them, and Orca then hears digits.
    heard = len(orca.said())
    desktop.key("KP_Home")
    for _ in range(3):
        before = len(orca.said())
        desktop.key("KP_Prior")
        wait_until("the next line read", lambda: len(orca.said()) > before, timeout=10)
    review = " | ".join(orca.said()[heard:])
    for read in ("non cochée affichage mini", "non cochée thème sombre", "couleur scrutée : #",
                 "temps restant avant la capture : ", "couleur récupérée : #123456"):
        checks.true(f"review reads {read!r}", read in review, review)

    # At rest on another colour: the capture once, its countdowns never.
    other = run.paint((0, 200, 100), 700, 400)
    heard = len(orca.said())
    start_sampling(desktop, program)
    desktop.move(*other)
    wait_text(program, "Edit2", "#00C864", timeout=10)
    seen = []
    def ran_down_twice():
        seen.append(text_of(program, "Label_temps"))
        return seen.count("0.0 s") >= 2 and any(t.startswith("1.") for t in seen)
    wait_until("two countdowns at rest", ran_down_twice, timeout=15)
    after = orca.said()[heard:]
    checks.equal("said at rest", [text for text in after if "capturé" in text or "temps" in text],
                 ["notification capturé : 0,200,100, #00C864."])
    orca.stop()
    checks.equal("Orca's log of the captures said", [text for text in orca.logged() if "capturé" in text],
                 ["notification capturé : 18,52,86, #123456.", "notification capturé : 0,200,100, #00C864."])
    checks.equal("exit code", program.close(), 0)


def test_scaled_compact_dark(run, checks):
    """At QT_SCALE_FACTOR=1.5 with the 150 % setting, the pixel under the pointer is the one read."""
    desktop = run.desktop
    stored = "1500\r\nmini\r\nsombre\r\n2\r\ngarde\r\n" + "\r\n" * 17 + "ligne 23\r\n"
    under_pointer, at_logical_point = (0x2B, 0xC4, 0x7E), (0xC4, 0x2B, 0x7E)
    program = run.launch(stored.encode(), scale=1.5)
    window = program.wait_shown()
    # The screen in the program's logical pixels: 1280 x 1024 / 1.5.
    checks.equal("caption", window.text, "Tambrel v3.5 853 x 683 f=150%")
    # The window manager's frame, in screen pixels, counts as as many of the program's: the client
    # area is the rest of the outer size, at the scale. Each side of the frame reaches the program
    # rounded to its pixels, and each size by a pixel or so more.
    frame_width, frame_height = window.rect[2] - window.client[2], window.rect[3] - window.client[3]
    want = ((WIDTH - frame_width) * 1.5, (COMPACT_HEIGHT - frame_height) * 1.5)
    checks.true("client size on the screen", all(abs(got - size) <= 4 for got, size in zip(window.client[2:], want)),
                f"{window.client[2:]}, want {want} within 4 pixels")
    found = controls(window)
    checks.equal("Panel_mini text", found["Panel_mini"].text, "maxi")
    checks.equal("Panel_sombre text", found["Panel_sombre"].text, "clair")
    checks.true("the stored delay applied",
                any(child.text == "toute valeur STABLE durant 1.5 seconde est récupérée" for child in window.children))
    # Hidden controls have no place on the screen: those in their places are the compact layout's.
    checks.equal("controls shown", sorted(name for name, child in found.items() if child.visible),
                 sorted(set(CONTROLS) - set(DETAIL_CONTROLS)))
    checks.equal("hidden controls", len([child for child in window.children if not child.visible]),
                 len(DETAIL_CONTROLS))
    checks.equal("window background on screen", desktop.shot(*free_point(window), 1, 1).data, bytes((0, 0, 0)))
    for name in COPY_PANELS:
        checks.equal(f"{name} colour on screen", commonest_colour(desktop, window, found[name]), (80, 80, 80))

    # The pointer at screen pixel (351, 351) is at (234, 234) in the program's logical pixels.
    spot = run.paint(under_pointer, 301, 301, size=100)
    run.paint(at_logical_point, 184, 184, size=100)
    start_sampling(desktop, program)
    desktop.move(*spot)
    wait_text(program, "Edit2", "#2BC47E", timeout=10)

    checks.equal("exit code", program.close(), 0)
    checks.equal("settings file", program.settings(), settings_file("1500", "mini", "sombre", "2", "garde"))


def test_french_dialogs(run, checks):
    """Under a French locale, Qt's own colour dialog speaks French, as Windows' own does."""
    locale = "fr_FR.UTF-8"
    french = {"LANG": locale, "LC_ALL": locale, "LOCPATH": str(_compiled_locales(run.folder, locale))}
    program = run.launch(environment=french)
    window = program.wait_shown()
    run.desktop.click(*centre(window, controls(window)["SpeedButton_couleur"]))
    dialog = wait_box(program)
    buttons = [child.name.replace("&", "") for child in _descendants(dialog.node)
               if child.getRole() == pyatspi.ROLE_PUSH_BUTTON]
    checks.equal("dialog title", dialog.text, "Sélectionner une couleur")
    for button in ("OK", "Annuler", "Ajouter aux couleurs personnalisées"):
        checks.true(f"a button {button!r}", button in buttons, f"buttons: {buttons}")
    checks.true("no English button", not {"Cancel", "Add to Custom Colors", "Pick Screen Color"} & set(buttons),
                f"buttons: {buttons}")
    program.press(dialog.text, "Annuler")
    wait_until("the dialog to close", lambda: not program.boxes(), timeout=5)
    checks.equal("exit code", program.close(), 0)


def _installed_version():
    result = subprocess.run(["dpkg-query", "-W", "-f=${Status} ${Version}", "tambrel"], capture_output=True, text=True)
    return result.stdout.split()[-1] if "install ok installed" in result.stdout else None


def _apt(*args):
    subprocess.run(["apt-get", "-y", "-q", *args], env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"),
                   stdin=subprocess.DEVNULL, capture_output=True, timeout=300, check=True)


def test_copy(run, checks):
    program = run.launch()
    window = program.wait_shown()
    copy_four_forms(run, checks, program, window)
    checks.equal("exit code", program.close(), 0)


def test_package(run, checks):
    """The Debian package, installed with apt-get, run by a user who cannot write to /usr/bin and by root."""
    if os.geteuid() != 0:
        raise Skip("installing the package needs root")
    if not run.package.exists():
        raise Failure(f"{run.package} is missing: make it with scripts/package-deb")
    installed_before = _installed_version()
    _apt("install", "--reinstall", str(run.package))
    try:
        listed = subprocess.run(["dpkg-query", "-L", "tambrel"], capture_output=True, text=True, check=True).stdout
        for path in ("/usr/bin/tambrel", "/usr/share/applications/tambrel.desktop",
                     "/usr/share/icons/hicolor/32x32/apps/tambrel.png"):
            checks.true(f"{path} installed", path in listed.splitlines() and Path(path).exists())
        depends = subprocess.run(["dpkg-query", "-W", "-f=${Depends}", "tambrel"], capture_output=True,
                                 text=True).stdout
        checks.true("library dependencies computed", "libqt6widgets6" in depends and "libc6" in depends, depends)

        # nobody owns nothing outside its own folders: the settings can only go to $XDG_CONFIG_HOME.
        # Root may write to /usr/bin, and the installed program keeps them there all the same.
        for user, group in (("nobody", "nogroup"), ("root", "root")):
            home = Path(tempfile.mkdtemp(prefix="tambrel-home-"))
            try:
                shutil.chown(home, user, group)
                env = {key: value for key, value in run.desktop.env.items()
                       if key not in ("DBUS_SESSION_BUS_ADDRESS", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON")}
                env.update(HOME=str(home), XDG_CONFIG_HOME=str(home / "config"), XDG_RUNTIME_DIR=str(home))
                command = ["runuser", "-u", user, "--", "env", *(f"{k}={v}" for k, v in env.items()),
                           "/usr/bin/tambrel"]
                program = run.launch(command=command, copy=False)
                window = wait_until(f"{user}: the installed program's window",
                                    lambda: [w for w in program.x_windows() if w.title.startswith("Tambrel v")],
                                    timeout=30)[0]
                checks.equal(f"{user}: caption", window.title, "Tambrel v3.5 1280 x 1024 f=100%")
                run.desktop.run(["wmctrl", "-i", "-c", hex(window.xid)], check=True)
                checks.equal(f"{user}: exit code", program.process.wait(20), 0)
                ini = home / "config" / "tambrel" / "tambrel.ini"
                checks.equal(f"{user}: settings file in the XDG folder", ini.read_bytes() if ini.exists() else None,
                             settings_file("2000", "maxi", "clair", "0"))
                checks.true(f"{user}: nothing beside the installed program", not Path("/usr/bin/tambrel.ini").exists())
            finally:
                shutil.rmtree(home, ignore_errors=True)
    finally:
        if installed_before is None:
            _apt("purge", "tambrel")


NO_DISPLAY_LINE = ("tambrel : aucun écran X11 accessible (DISPLAY) ; Tambrel a besoin d'un serveur X11 ou de "
                   "XWayland.\n")


def test_no_display(run, checks):
    """Without an X display the program says so in one line, and ends with 1, not with an abort."""
    base = {key: value for key, value in run.desktop.env.items() if key not in ("DISPLAY", "WAYLAND_DISPLAY")}
    cases = {
        "DISPLAY unset": {},
        "a dead server": {"DISPLAY": ":4091"},
        "a malformed value": {"DISPLAY": "no display"},
        "WAYLAND_DISPLAY alone": {"WAYLAND_DISPLAY": "wayland-0"},
    }
    for case, env in cases.items():
        result = subprocess.run([str(run.binary)], env=dict(base, **env), cwd=run.folder, stdin=subprocess.DEVNULL,
                                capture_output=True, timeout=20)
        checks.equal(f"{case}: exit code", result.returncode, 1)
        checks.equal(f"{case}: message", result.stderr.decode("utf-8", "replace"), NO_DISPLAY_LINE)
        checks.true(f"{case}: no settings file", not (run.folder / "tambrel.ini").exists())


def test_sighup(run, checks):
    """The terminal or the session going away saves the settings, as SIGTERM does."""
    program = run.launch()
    window = program.wait_shown()
    run_click(program, window, "Panel_sombre")
    wait_text(program, "Panel_sombre", "clair", timeout=5)
    program.process.send_signal(signal.SIGHUP)
    checks.equal("exit code", program.process.wait(20), 0)
    checks.equal("settings file", program.settings(), settings_file("2000", "maxi", "sombre", "0"))


def test_display_lost(run, checks):
    """The X server going away (on Wayland, the compositor or XWayland) ends the program with 1, as
    Qt ends it, and the choices made since the start are saved first, as at a session's end."""
    program = run.launch()
    window = program.wait_shown()
    run_click(program, window, "Panel_sombre")
    wait_text(program, "Panel_sombre", "clair", timeout=5)
    xvfb = run.desktop.processes[0]
    xvfb.kill()
    xvfb.wait(20)
    checks.equal("exit code", program.process.wait(20), 1)
    checks.equal("settings file", program.settings(), settings_file("2000", "maxi", "sombre", "0"))


def test_sighup_under_nohup(run, checks):
    """Started under nohup, which ignores SIGHUP, the program outlives its terminal: the signal
    stays ignored, and the program goes on and saves at its close."""
    program = run.launch(command=["nohup", str(run.folder / "nohup" / "tambrel")], folder="nohup")
    window = program.wait_shown()
    checks.true("SIGHUP ignored", _ignored_signals(program.process.pid) & 1 << (signal.SIGHUP - 1))
    # An ignored signal is dropped as it is sent; one that is not ends the program at once.
    program.process.send_signal(signal.SIGHUP)
    run_click(program, window, "Panel_sombre")
    wait_text(program, "Panel_sombre", "clair", timeout=5)
    checks.equal("still running after SIGHUP", program.process.poll(), None)
    checks.equal("exit code", program.close(), 0)
    checks.equal("settings file", program.settings(), settings_file("2000", "maxi", "sombre", "0"))


def _ignored_signals(pid):
    """The process's mask of ignored signals, from /proc (bit n - 1 for signal n)."""
    status = Path(f"/proc/{pid}/status").read_text()
    return int(re.search(r"^SigIgn:\s*([0-9a-f]+)$", status, re.MULTILINE).group(1), 16)


def test_reappearing_under_the_pointer(run, checks):
    """While sampling is paused, the window's surface that comes back under a resting pointer (the
    full layout restored by an assistive tool's press) gets the pointer's enter, which resumes
    sampling as a pointer move over it does: the next tick shows the pointer's position."""
    desktop = run.desktop
    program = run.launch()
    window = program.wait_shown()
    # A point of the full layout's surface, below the compact window.
    x, y = free_point(window)
    logical = (round(x / window.scale), round(y / window.scale))
    checks.true("the point lies below the compact window",
                y >= window.rect[1] + COMPACT_HEIGHT * window.scale, f"{x}, {y} and {window.rect}")

    mini = controls(window)["Panel_mini"].node.queryAction()
    checks.true("Panel_mini pressed", mini.doAction(0))
    wait_text(program, "Panel_mini", "maxi", timeout=5)
    run_click(program, program.window(), "Edit1")
    wait_text(program, "Edit1", "", timeout=5)
    desktop.move(x, y)
    position = text_of(program, "Label1")
    checks.true("the paused tick does not show the resting point", position != "X,Y : %5d,%5d" % logical, position)

    checks.true("Panel_mini pressed again", controls(program.window())["Panel_mini"].node.queryAction().doAction(0))
    wait_text(program, "Panel_mini", "mini", timeout=5)
    wait_text(program, "Label1", "X,Y : %5d,%5d" % logical, timeout=10)
    checks.equal("exit code", program.close(), 0)


def test_quiet(run, checks):
    """Nothing on the terminal in normal use: in a session, and started without one, as from su,
    where XDG_RUNTIME_DIR is unset."""
    cases = {"in a session": [], "XDG_RUNTIME_DIR unset": ["env", "-u", "XDG_RUNTIME_DIR"]}
    for number, (case, prefix) in enumerate(cases.items()):
        folder = f"quiet{number}"
        program = run.launch(command=[*prefix, str(run.folder / folder / "tambrel")], folder=folder)
        program.wait_shown()
        checks.equal(f"{case}: exit code", program.close(), 0)
        checks.equal(f"{case}: the program's output", (program.folder / "program.log").read_text(errors="replace"), "")


def test_close_with_a_box_open(run, checks):
    """A close request while the error box or the palette is open saves and ends the program, box
    and all, as tambrel.exe does on WM_CLOSE."""
    def error_box(program, window):
        run_click(program, window, "Edit2")
        wait_text(program, "Edit2", "#", timeout=5)
        run.desktop.type("00FF")
        wait_text(program, "Edit2", "#00FF", timeout=5)
        run.desktop.key("Return")
        wait_box(program, "Tambrel")

    def palette(program, window):
        run_click(program, window, "SpeedButton_couleur")
        wait_box(program)

    for case, open_box in (("error box", error_box), ("palette", palette)):
        program = run.launch()
        window = program.wait_shown()
        run_click(program, window, "Panel_sombre")
        wait_text(program, "Panel_sombre", "clair", timeout=5)
        open_box(program, window)
        checks.equal(f"{case}: exit code", program.close(), 0)
        checks.equal(f"{case}: settings file", program.settings(), settings_file("2000", "maxi", "sombre", "0"))


def test_odd_settings_files(run, checks):
    """Whatever lies at the settings path, the window opens and closes as usual; only a regular
    file that the user may write is replaced, and its owner, group and mode stay."""
    stored, saved = settings_file("1500", "maxi", "sombre", "2"), settings_file("1500", "maxi", "clair", "2")
    defaults_saved = settings_file("2000", "maxi", "sombre", "0")

    def link_to_file(program):
        other = program.folder / "other.ini"
        other.write_bytes(stored)
        other.chmod(0o640)
        program.ini.symlink_to(other)

    def users_file(program):
        program.ini.write_bytes(stored)
        program.ini.chmod(0o644)
        for path in (program.folder, program.ini):
            shutil.chown(path, "nobody", "nogroup")

    def read_only(program):
        program.ini.write_bytes(stored)
        program.ini.chmod(0o444)

    def kept(what):
        return lambda program: what(program.ini)

    # case: (prepare, the delay loaded, what must hold after the close)
    cases = {
        "FIFO": (lambda p: os.mkfifo(p.ini), "2000", kept(lambda ini: stat.S_ISFIFO(os.lstat(ini).st_mode))),
        "link to /dev/zero": (lambda p: p.ini.symlink_to("/dev/zero"), "2000",
                              kept(lambda ini: os.readlink(ini) == "/dev/zero")),
        "link to a file": (link_to_file, "2000",
                           lambda p: p.ini.is_symlink() and (p.folder / "other.ini").read_bytes() == stored),
        "read-only file": (read_only, "1500",
                           kept(lambda ini: ini.read_bytes() == stored and stat.S_IMODE(ini.stat().st_mode) == 0o444)),
        "root saving a user's file": (users_file, "1500", kept(
            lambda ini: ini.read_bytes() == saved and (ini.owner(), ini.group(), stat.S_IMODE(ini.stat().st_mode))
            == ("nobody", "nogroup", 0o644))),
        "a folder name in Latin-1": (None, "2000", kept(lambda ini: ini.read_bytes() == defaults_saved)),
    }
    if os.geteuid() != 0:
        del cases["root saving a user's file"]
    folders = {"a folder name in Latin-1": os.fsdecode(b"Donn\xe9es")}
    for case, (prepare, delay, holds) in cases.items():
        program = run.launch(prepare=prepare, folder=folders.get(case))
        try:
            program.wait_shown(timeout=15)
            checks.equal(f"{case}: delay loaded", text_of(program, "Edit3"), delay)
            close_after_theme_change(program, checks, case)
        except Failure as failure:
            checks.fail(f"{case}: {failure}")
            continue
        checks.true(f"{case}: the file as it should be", holds(program))
        checks.equal(f"{case}: no temporary file", sorted(p.name for p in program.folder.glob("*.tmp")), [])
    checks.true("nothing written to the user's settings folder", not (run.folder / "config" / "tambrel").exists())


def _window_icons(desktop, xid):
    """The images of a window's _NET_WM_ICON, by size: each a list of ARGB pixels."""
    value = desktop.run(["xprop", "-id", str(xid), "-f", "_NET_WM_ICON", "32c", "\n$0+", "_NET_WM_ICON"])
    numbers = [int(v) for v in value.partition("\n")[2].replace(",", " ").split()]
    images = {}
    while len(numbers) >= 2:
        width, height = numbers[:2]
        images[width] = numbers[2:2 + width * height]
        numbers = numbers[2 + width * height:]
    return images


def _png_pixels(path, size):
    """The (red, green, blue, alpha) of each pixel of a size x size PNG, or None when the file is
    not that size."""
    data = subprocess.run(["convert", str(path), "-depth", "8", "RGBA:-"], capture_output=True, check=True).stdout
    return [tuple(data[i:i + 4]) for i in range(0, len(data), 4)] if len(data) == size * size * 4 else None


def _plate(pixels):
    """How an icon stands out on a panel: the mean lightness (0 to 1) of the pixels along its
    outline, which must be dark for light panels, and the share of light pixels inside it, the
    plate behind the letters, which must be large for dark panels."""
    size = round(len(pixels) ** 0.5)
    solid = [pixel[3] >= 128 for pixel in pixels]
    lightness = [(0.2126 * r + 0.7152 * g + 0.0722 * b) / 255 for r, g, b, _ in pixels]
    outline, inside = [], []
    for index, is_solid in enumerate(solid):
        if not is_solid:
            continue
        x, y = index % size, index // size
        neighbours = [(x + dx, y + dy) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))]
        at_edge = any(not (0 <= nx < size and 0 <= ny < size) or not solid[ny * size + nx] for nx, ny in neighbours)
        (outline if at_edge else inside).append(lightness[index])
    return sum(outline) / len(outline), sum(1 for value in inside if value >= 0.9) / len(inside)


def _check_plate(checks, name, pixels):
    outline, light = _plate(pixels)
    checks.true(f"{name}: a dark outline, seen on light panels", outline <= 0.35, f"outline lightness {outline:.2f}")
    checks.true(f"{name}: a light plate, seen on dark panels", light >= 0.4, f"{light:.0%} of it light")


def _edges(alphas):
    """Pixels neither transparent nor opaque, per row of a square picture: none on a pixel grid, a
    thin outline where a drawing is rendered smooth (a dozen a row at any size), none or a broad
    blur where a smaller picture is enlarged."""
    return sum(1 for alpha in alphas if 0 < alpha < 255) / len(alphas) ** 0.5


def test_icons(run, checks):
    """The window's icon and the package's, drawn for each size rather than scaled from another."""
    program = run.launch()
    window = program.wait_shown()
    images = _window_icons(run.desktop, window.xid)
    checks.equal("window icon sizes", sorted(images), [16, 24, 32, 48, 64])
    for size, argb in sorted(images.items()):
        if size <= 32:
            checks.equal(f"window icon {size}: on its pixel grid", _edges([p >> 24 for p in argb]), 0)
        _check_plate(checks, f"window icon {size}",
                     [(p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF, p >> 24 & 0xFF) for p in argb])
    checks.equal("exit code", program.close(), 0)

    if not run.package.exists():
        raise Failure(f"{run.package} is missing: make it with scripts/package-deb")
    unpacked = run.folder / "package"
    subprocess.run(["dpkg-deb", "-x", str(run.package), str(unpacked)], check=True)
    icons = unpacked / "usr" / "share" / "icons" / "hicolor"
    for size in (16, 22, 24, 32, 48, 64, 128, 256):
        path = icons / f"{size}x{size}" / "apps" / "tambrel.png"
        pixels = _png_pixels(path, size) if path.exists() else None
        if not checks.true(f"{size} x {size} icon", pixels is not None, str(path)):
            continue
        alphas = [pixel[3] for pixel in pixels]
        _check_plate(checks, f"{size} x {size} icon", pixels)
        if size <= 32:
            checks.equal(f"{size} x {size} icon on its pixel grid", _edges(alphas), 0)
        else:
            checks.true(f"{size} x {size} icon drawn smooth, not enlarged", 0 < _edges(alphas) < 16,
                        f"{_edges(alphas):.1f} edge pixels a row")
    checks.true("scalable icon", (icons / "scalable" / "apps" / "tambrel.svg").is_file())


class Run(TestRun):
    """A test of the Linux program."""

    def __init__(self, binary, package, folder):
        super().__init__(LinuxDesktop(Path(folder)), folder)
        self.binary = binary
        self.package = package

    def launch(self, settings=None, scale=1.0, command=None, copy=True, folder=None, prepare=None, environment=None):
        """`prepare(program)` runs once the program's folder is ready, before it starts."""
        program = Program(self.desktop, self.folder / (folder or f"program{len(self.programs) + 1}"), settings,
                          scale * self.desktop.scale, binary=self.binary if copy else None, qt_scale=scale)
        self.programs.append(program)
        if prepare:
            prepare(program)
        return program.start(command, environment)

    def use_desktop(self, **options):
        """Replaces the desktop by one with another screen size or Xft.dpi (see LinuxDesktop)."""
        for program in self.programs:
            program.stop()
        self.desktop.stop()
        self.desktop = LinuxDesktop(self.folder, **options)
        self.desktop.__enter__()


TESTS = {name[len("test_"):]: test for name, test in globals().items() if name.startswith("test_")}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True, type=Path)
    parser.add_argument("--package", required=True, type=Path, help="the Debian package that the package test installs")
    parser.add_argument("--work", required=True, type=Path)
    parser.add_argument("test", choices=TESTS)
    args = parser.parse_args()

    return run_checked(args.test, TESTS[args.test],
                       Run(args.binary.resolve(), args.package.resolve(), args.work / "runs" / args.test))


if __name__ == "__main__":
    sys.exit(main())
