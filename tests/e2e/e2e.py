#!/usr/bin/env python3
"""End-to-end tests of the real tambrel.exe under Wine, on a private X display.

    e2e.py --windows-build DIR --work DIR prefix|prefix-removal|TEST

`prefix` creates the Wine prefix that the tests share, `prefix-removal` removes it; each TEST
starts its own display and runs the program from a fresh folder of its own.
"""

import argparse
import os
import random
import re
import select
import shutil
import signal
import subprocess
import sys
import threading
import time
import traceback
from pathlib import Path
from types import SimpleNamespace

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from harness import Desktop, Failure, Program, create_prefix, remove_prefix, wait_for_wineserver, wait_until

SKIPPED = 77  # CTest's SKIP_RETURN_CODE for these tests


class Skip(Exception):
    """This machine cannot show the case (say, no right to mount a file system)."""

# The window as the settings load leaves it on a 1280 x 1024 screen: opened centred for its
# designed 300 x 374, then 296 wide and 330 (full) or 148 (compact) high.
LEFT, TOP, WIDTH = 490, 325, 296
FULL_HEIGHT, COMPACT_HEIGHT = 330, 148

WS_MAXIMIZEBOX, WS_MINIMIZEBOX, WS_THICKFRAME, WS_SYSMENU = 0x00010000, 0x00020000, 0x00040000, 0x00080000

# name: (left, top, width, height, text after a load with no settings file). Positions are in the
# main window's client area; labels size themselves to their text, so only their corner is fixed.
CONTROLS = {
    "Image1": (123, 19, 33, 32, ""),
    "Label_temps": (228, 5, None, None, "temps"),
    "Label3": (9, 198, None, None, "toute valeur STABLE durant 2.0 secondes est récupérée"),
    "Label4": (9, 215, None, None, "à vous de décider de la copier  ( RVB ou hexadécimale )"),
    "Label1": (35, 147, None, None, "X Y"),
    "Label5": (9, 240, None, None, "Paramètrage du délai  en ms  puis Entrée"),
    "SpeedButton_couleur": (243, 145, 35, 22, ""),
    "Label7": (98, 270, None, None, "Mise à l'échelle en % "),
    "Edit1": (3, 34, 110, 26, ""),
    "Edit2": (167, 34, 110, 26, "#hexa"),
    "Panel2": (116, 52, 47, 57, ""),
    "Edit3": (226, 236, 49, 24, "2000"),
    "Panel3": (2, 114, 276, 30, "c o u l e u r   s a i s i e  a u  c l a v i e r  RVB ou # "),
    "Panel_mini": (4, 2, 49, 25, "mini"),
    "Panel_sombre": (56, 2, 49, 25, "sombre"),
    "Panel_rvb": (2, 61, 110, 48, "copy RVB <="),
    "Panel_hexa": (167, 62, 110, 23, "copy #abcdef"),
    "Panel_s1": (2, 168, 134, 25, "RVB"),
    "Panel_s2": (140, 168, 138, 25, "#hexa"),
    "ComboBox1": (208, 264, 65, 22, "100"),
    "Panel4": (111, 2, 87, 26, ""),
    "Panel_hexa_pv": (167, 86, 60, 23, "#abcdef ;"),
    "Panel_hexa_n": (228, 86, 49, 23, "abcdef"),
}
# What a screen reader announces of each control, the same on both programs: its role, and its name
# and description (its hint without the padding blanks, or what a press does, with its key); a name
# of None is the caption above. A display's name goes on with " : " and what it shows (SPOKEN).
ENTRY_HINT, COPY_HINT = "zone de saisie possible   ENTREE pour valider", "copie dans le presse-papier"
ACCESSIBLE = {
    "Image1": ("picture", "", ""),
    "Label_temps": ("label", "temps restant avant la capture", "temps au bout duquel la couleur est 'sauvegardée'"),
    "Label3": ("label", None, ""),
    "Label4": ("label", None, ""),
    "Label1": ("label", "position du pointeur", ""),
    "Label5": ("label", None, ""),
    "SpeedButton_couleur": ("button", "palette complète", "palette complète, Alt+P"),
    "Label7": ("label", None, ""),
    "Edit1": ("field", "couleur en RVB", ENTRY_HINT),
    "Edit2": ("field", "couleur en hexadécimal", ENTRY_HINT),
    "Panel2": ("pane", "couleur récupérée", "couleur récupérée après 2 secondes d'immobilité, ou tout de suite par F8 "
               "(Ctrl+Maj+F8 depuis un autre programme)"),
    "Edit3": ("field", "délai en ms", ""),
    "Panel3": ("button", "couleur saisie au clavier RVB ou #", "reprend la lecture sous le pointeur, Alt+E"),
    "Panel_mini": ("toggle", "affichage mini", "un appui passe à l'affichage mini, Alt+M"),
    "Panel_sombre": ("toggle", "thème sombre", "un appui passe au thème sombre, Alt+S"),
    "Panel_rvb": ("button", None, COPY_HINT + ", Alt+1"),
    "Panel_hexa": ("button", None, COPY_HINT + ", Alt+2"),
    "Panel_s1": ("pane", "couleur scrutée en RVB", ""),
    "Panel_s2": ("pane", "couleur scrutée en hexadécimal", ""),
    "ComboBox1": ("list", "mise à l'échelle en %", ""),
    "Panel4": ("pane", "couleur scrutée", "couleur scrutée"),
    "Panel_hexa_pv": ("button", None, COPY_HINT + ", Alt+3"),
    "Panel_hexa_n": ("button", None, COPY_HINT + ", Alt+4"),
}
# The fields and the list, by the label beside them.
LABELLED_BY = {"Edit3": "Label5", "ComboBox1": "Label7"}
# The controls as a reader walks them, the same on both programs: rows from top to bottom, each
# from left to right.
READING_ORDER = ("Panel_mini", "Panel_sombre", "Panel4", "Label_temps", "Edit1", "Image1", "Edit2", "Panel_rvb",
                 "Panel2", "Panel_hexa", "Panel_hexa_pv", "Panel_hexa_n", "Panel3", "Label1", "SpeedButton_couleur",
                 "Panel_s1", "Panel_s2", "Label3", "Label4", "Label5", "Edit3", "Label7", "ComboBox1")
# What a reader reads of each live control once #123456 (18, 52, 86) is captured under a resting
# pointer: its name, with what it shows now after a display's name (patterns), or a field's text.
SPOKEN = {
    "Label1": (r"position du pointeur : X,Y : +\d+, +\d+", None),
    "Label_temps": (r"temps restant avant la capture : \d[.,]\d s", None),
    "Panel4": ("couleur scrutée : #123456", None),
    "Panel_s1": ("couleur scrutée en RVB :  18, 52, 86", None),
    "Panel_s2": ("couleur scrutée en hexadécimal : #123456", None),
    "Panel2": ("couleur récupérée : #123456", None),
    "Edit1": ("couleur en RVB", " 18, 52, 86"),
    "Edit2": ("couleur en hexadécimal", "#123456"),
    "ComboBox1": ("mise à l'échelle en %", "100"),
}
# The toggles: name, pressed, and what a press does, in the full light layout; then after a press each.
TOGGLES = {
    "Panel_mini": (("affichage mini", False, "un appui passe à l'affichage mini, Alt+M"),
                   ("affichage mini", True, "un appui revient à l'affichage maxi, Alt+M")),
    "Panel_sombre": (("thème sombre", False, "un appui passe au thème sombre, Alt+S"),
                     ("thème sombre", True, "un appui passe au thème clair, Alt+S")),
}
# The keys, each doing what a click does: the copy panels' texts once (255, 128, 5) is captured.
COPY_KEYS = (("alt+1", "255,128,  5"), ("alt+2", "#FF8005"), ("alt+3", "#FF8005;"), ("alt+4", "FF8005"))


def accessible_name(name):
    return ACCESSIBLE[name][1] if ACCESSIBLE[name][1] is not None else CONTROLS[name][4]


def check_accessible_names(checks, found, role_names):
    """Each control's role, name and description as ACCESSIBLE has them, `role_names` mapping its
    roles to the platform's; the names, all of them French, are each a control's own."""
    names = []
    for name, (role, _, description) in ACCESSIBLE.items():
        child = found.get(name)
        if not checks.true(f"{name} found", child):
            continue
        checks.equal(f"{name}: role, name, description", (child.role, child.name.split(" : ", 1)[0], child.description),
                     (role_names[role], accessible_name(name), description))
        if child.name:
            names.append(child.name)
    checks.equal("names shared by two controls", sorted({n for n in names if names.count(n) > 1}), [])


DETAIL_CONTROLS = ("Label1", "Panel3", "Label3", "Label4", "Label5", "Panel_s1", "Panel_s2",
                   "SpeedButton_couleur", "Label7", "ComboBox1", "Edit3")
COPY_PANELS = ("Panel_mini", "Panel_sombre", "Panel_rvb", "Panel_hexa", "Panel_hexa_pv", "Panel_hexa_n")


def settings_file(*lines):
    """The bytes the program writes: 20 lines, each ended by CR LF."""
    lines = list(lines) + [""] * (20 - len(lines))
    return "".join(line + "\r\n" for line in lines).encode("latin-1")


class Checks:
    """Collects failed expectations, so one run reports all of them; the screen is saved at the first."""

    def __init__(self, on_first_failure):
        self.failures = []
        self.on_first_failure = on_first_failure

    def fail(self, message):
        if not self.failures:
            self.on_first_failure()
        self.failures.append(message)

    def equal(self, what, got, want, detail=None):
        if got != want:
            self.fail(f"{what}: got {got!r}, want {want!r}" + (f" ({detail})" if detail is not None else ""))
        return got == want

    def true(self, what, condition, detail=""):
        if not condition:
            self.fail(f"{what}{': ' + detail if detail else ''}")
        return bool(condition)


def controls(window):
    """The main window's children by name, recognised by their place in the client area."""
    found = {}
    for name, (left, top, *_rest) in CONTROLS.items():
        matches = [child for child in window.children if child.rect[:2] == (left, top)]
        if len(matches) == 1:
            found[name] = matches[0]
    return found


# The geometry below works on the windows of both programs' tests: a window's `screen_point` maps
# a point of its client area, in the program's own pixels, to the screen.

def centre(window, child):
    left, top, width, height = child.rect
    return window.screen_point(left + width // 2, top + height // 2)


def free_point(window, margin=4):
    """A screen point on the window's own surface, clear of every visible control, where the
    program counts the pointer as over the window: up to 10 pixels from the outer right edge and
    30 from the outer bottom one. Under a thin frame the client area's last rows count as outside."""
    width, height = (round(value / window.scale) for value in window.client[2:])
    outer_width, outer_height = (round(value / window.scale) for value in window.rect[2:])
    width, height = min(width, outer_width - 10), min(height, outer_height - 30)
    taken = [child.rect for child in window.children if child.visible]
    for y in range(height - margin - 1, margin, -2):
        for x in range(width - margin - 1, margin, -2):
            if all(not (l - margin <= x < l + w + margin and t - margin <= y < t + h + margin)
                   for l, t, w, h in taken):
                return window.screen_point(x, y)
    raise Failure("no free spot on the window's surface")


def commonest_colour(desktop, window, child, inset=2):
    """The colour covering most of a control: its background, whatever its caption."""
    left, top, width, height = child.rect
    x, y = window.screen_point(left + inset, top + inset)
    right, bottom = window.screen_point(left + width - inset, top + height - inset)
    return desktop.shot(x, y, right - x, bottom - y).commonest()


def text_of(program, name):
    window = program.window()
    found = controls(window) if window else {}
    return found[name].text if name in found else None


def wait_text(program, name, want, timeout=10):
    try:
        wait_until(f"{name} to read {want!r}", lambda: text_of(program, name) == want, timeout=timeout)
    except Failure as failure:
        raise Failure(f"{failure}; it reads {text_of(program, name)!r}") from None


def start_sampling(desktop, program, tries=1):
    """Moves the pointer over the window's surface, which switches sampling on, and waits for the tick.
    A compositor that has only just placed the window may not yet route the pointer to it (KWin): with
    `tries`, the pointer comes again, from a pixel beside, to where the window is now."""
    for attempt in range(tries):
        x, y = free_point(program.window())
        if attempt:
            desktop.move(x - 1, y - 1)
        desktop.move(x, y)
        try:
            return wait_text(program, "Label_temps", "--- s", timeout=3 if attempt < tries - 1 else 10)
        except Failure:
            if attempt == tries - 1:
                raise


def test_start(run, checks):
    desktop = run.desktop
    desktop.move(10, 10)
    program = run.launch()
    window = program.wait_shown()
    checks.equal("caption", window.text, "Tambrel v3.5 1280 x 1024 f=100%")
    checks.equal("outer rectangle", window.rect, (LEFT, TOP, WIDTH, FULL_HEIGHT))
    checks.true("always on top", window.topmost)
    checks.equal("frame: sizeable, system menu, no minimise or maximise button",
                 window.style & (WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX),
                 WS_THICKFRAME | WS_SYSMENU)
    checks.equal("pointer moved to the screen's centre", desktop.pointer(), (640, 512))

    checks.equal("child windows", len(window.children), len(CONTROLS), detail=window.children)
    found = controls(window)
    for name, (left, top, width, height, text) in CONTROLS.items():
        if not checks.true(f"{name} at {left}, {top}", name in found):
            continue
        child = found[name]
        if width is not None:
            checks.equal(f"{name} size", child.rect[2:], (width, height))
        if name not in ("Label1", "Label_temps"):  # a tick over the window may already have run
            checks.equal(f"{name} text", child.text, text)
        checks.true(f"{name} visible", child.visible)
    if "Edit1" in found:
        checks.true("Edit1 has the focus", found["Edit1"].focus)

    checks.equal("window background on screen", desktop.shot(*free_point(window), 1, 1).data, bytes((240, 240, 240)))
    if "Panel_s1" in found:
        checks.equal("Panel_s1 colour on screen", commonest_colour(desktop, window, found["Panel_s1"]), (210, 210, 210))
    if "Panel3" in found:
        checks.equal("Panel3 colour on screen", commonest_colour(desktop, window, found["Panel3"]), (208, 240, 217))
    for name in ("Edit1", "Edit2", "Edit3"):
        if name in found:
            checks.equal(f"{name} colour on screen", commonest_colour(desktop, window, found[name]), (255, 255, 255))

    # The open scale list shows every item at once, each at its designed height; Escape leaves the
    # scale as it was.
    if "ComboBox1" in found:
        desktop.click(*centre(window, found["ComboBox1"]))
        shown = wait_until("the open scale list", program.open_list, timeout=5)
        checks.equal("items in the open list and their height", (shown.items, shown.item_height), (5, 14))
        checks.true(f"the open list's {shown.client[3]} pixels hold its five items",
                    shown.client[3] >= shown.items * shown.item_height)
        desktop.key("Escape")
        wait_until("the scale list closed", lambda: program.open_list() is None, timeout=5)

    checks.equal("exit code", program.close(), 0)
    checks.equal("settings file", program.settings(), settings_file("2000", "maxi", "clair", "0"))


def test_start_under_the_pointer(run, checks):
    """The window appears under the pointer that the start moved to the screen's centre, on the
    window's own surface: with no motion, that switches sampling on, and the tick shows the position
    and "--- s"; the colour under the pointer is read once it leaves the window."""
    desktop = run.desktop
    desktop.move(10, 10)
    program = run.launch()
    window = program.wait_shown()
    checks.equal("pointer moved to the screen's centre", desktop.pointer(), (640, 512))
    left, top = window.screen_point(0, 0)
    x, y = (640 - left) / window.scale, (512 - top) / window.scale
    under = [name for name, child in controls(window).items()
             if child.visible and 0 <= x - child.rect[0] < child.rect[2] and 0 <= y - child.rect[1] < child.rect[3]]
    checks.equal(f"controls under the screen's centre, at {x:g}, {y:g} in the client area", under, [])
    wait_text(program, "Label_temps", "--- s")
    checks.equal("Label1 text", text_of(program, "Label1"), "X,Y :   640,  512")
    checks.equal("pointer not moved by the test", desktop.pointer(), (640, 512))

    spot = run.paint((0x65, 0x43, 0x21), 60, 60)
    desktop.move(*spot)
    wait_text(program, "Panel_s2", "#654321")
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
    wait_text(program, "Panel_s1", " 18, 52, 86", timeout=5)
    window = program.window()
    found = controls(window)
    checks.equal("Panel_s2 text", found["Panel_s2"].text, "#123456")
    checks.equal("Label1 text", found["Label1"].text, "X,Y :   450,  500")
    checks.equal("Edit1 before the delay", found["Edit1"].text, "")
    checks.equal("Panel4 colour on screen", commonest_colour(desktop, window, found["Panel4"]), colour)

    wait_text(program, "Edit1", " 18, 52, 86", timeout=10)
    checks.true("captured after the delay, not at once", time.monotonic() - rested >= 1.5)
    window = program.window()
    found = controls(window)
    checks.equal("Edit2 text", found["Edit2"].text, "#123456")
    checks.equal("Panel2 colour on screen", commonest_colour(desktop, window, found["Panel2"]), colour)
    checks.equal("exit code", program.close(), 0)


def test_settings_compact_dark(run, checks):
    desktop = run.desktop
    stored = "1500\r\nmini\r\nsombre\r\n2\r\ngarde\r\n" + "\r\n" * 17 + "ligne 23\r\n"
    colour = (0x2B, 0xC4, 0x7E)
    program = run.launch(stored.encode())
    window = program.wait_shown()
    checks.equal("caption", window.text, "Tambrel v3.5 1280 x 1024 f=150%")
    checks.equal("outer rectangle", window.rect, (LEFT, TOP, WIDTH, COMPACT_HEIGHT))
    found = controls(window)
    checks.equal("Panel_mini text", found["Panel_mini"].text, "maxi")
    checks.equal("Panel_sombre text", found["Panel_sombre"].text, "clair")
    checks.equal("Label3 text", found["Label3"].text, "toute valeur STABLE durant 1.5 seconde est récupérée")
    checks.equal("hidden detail controls", sorted(name for name, child in found.items() if not child.visible),
                 sorted(DETAIL_CONTROLS))
    checks.equal("window background on screen", desktop.shot(*free_point(window), 1, 1).data, bytes((0, 0, 0)))
    for name in COPY_PANELS:
        checks.equal(f"{name} colour on screen", commonest_colour(desktop, window, found[name]), (80, 80, 80))
    for name in ("Edit1", "Edit2"):
        checks.equal(f"{name} colour on screen", commonest_colour(desktop, window, found[name]), (10, 10, 10))

    # At 150 % the pointer at (234, 234) reads the screen pixel at (351, 351).
    run.paint(colour, 251, 251)
    start_sampling(desktop, program)
    desktop.move(234, 234)
    wait_text(program, "Edit2", "#2BC47E", timeout=10)

    # Back in the full layout, the detail controls show, each painted in the theme.
    run_click(program, window, "Panel_mini")
    window = wait_until("the full layout", lambda: (w := program.window()) and w.rect[3] == FULL_HEIGHT and w,
                        timeout=5)
    found = controls(window)
    for name, expected in (("Panel_s1", (80, 80, 80)), ("Panel3", (208, 240, 217)), ("Edit3", (10, 10, 10))):
        checks.equal(f"{name} colour on screen in the full layout", commonest_colour(desktop, window, found[name]),
                     expected)

    checks.equal("exit code", program.close(), 0)
    checks.equal("settings file", program.settings(), settings_file("1500", "maxi", "sombre", "2", "garde"))


def test_field_frames(run, checks):
    """The text fields and the list keep their sunken frame in both themes: at the middle of each
    side, from the window's background inwards, a grey line and a white one."""
    desktop = run.desktop
    program = run.launch()
    window = program.wait_shown()
    found = controls(window)

    def edges():
        shot = desktop.shot(*window.client)
        seen = {}
        for name in ("Edit1", "Edit2", "Edit3", "ComboBox1"):
            left, top, width, height = found[name].rect
            right, bottom, x, y = left + width - 1, top + height - 1, left + width // 2, top + height // 2
            for side, points in (("left", ((left - 1, y), (left, y), (left + 1, y))),
                                 ("top", ((x, top - 1), (x, top), (x, top + 1))),
                                 ("right", ((right + 1, y), (right, y), (right - 1, y))),
                                 ("bottom", ((x, bottom + 1), (x, bottom), (x, bottom - 1)))):
                seen[f"{name}'s {side} edge"] = [shot.pixel(*window.screen_point(*point)) for point in points]
        return seen

    for theme, background in (("light", (240, 240, 240)), ("dark", (0, 0, 0))):
        if theme == "dark":
            run_click(program, window, "Panel_sombre")
            wait_text(program, "Panel_sombre", "clair", timeout=5)
            desktop.move(*free_point(window))  # the toggle's hint goes, and uncovers Edit1
        want = [background, (174, 174, 174), (255, 255, 255)]
        try:
            seen = wait_until(f"the {theme} theme's frames", lambda: (e := edges()) and all(
                pixels == want for pixels in e.values()) and e, timeout=5)
        except Failure:
            seen = edges()
        for edge, pixels in seen.items():
            checks.equal(f"{theme} theme: {edge}, from outside in", pixels, want)
    checks.equal("exit code", program.close(), 0)


# The Linux program's tests run this one and test_entry as they stand, and share capture and
# copy_four_forms: everything they use works on both programs' windows and desktops.
def test_delay_field(run, checks):
    desktop = run.desktop
    program = run.launch(settings_file("2000", "maxi", "clair", "0", "", "", "note"))
    window = program.wait_shown()
    found = controls(window)
    desktop.click(*centre(window, found["Edit3"]))
    desktop.key("End", "BackSpace", "BackSpace", "BackSpace", "BackSpace")
    desktop.type("1250")
    desktop.key("Return")
    wanted = settings_file("1250", "maxi", "clair", "0", "", "", "note")
    wait_until("the delay in the settings file", lambda: program.settings() == wanted, timeout=5)
    wait_text(program, "Label3", "toute valeur STABLE durant 1.3 seconde est récupérée", timeout=5)
    checks.true("Edit1 has the focus after Enter", controls(program.window())["Edit1"].focus)

    # Digits without Enter, a theme and a scale chosen during the run: all saved at close.
    desktop.click(*centre(window, found["Edit3"]))
    desktop.key("End")
    desktop.type("7")
    wait_text(program, "Edit3", "12507", timeout=5)
    checks.equal("settings file before Enter", program.settings(), wanted)
    desktop.click(*centre(window, found["Panel_sombre"]))
    wait_text(program, "Panel_sombre", "clair", timeout=5)
    desktop.click(*centre(window, found["ComboBox1"]))
    desktop.key("Down", "Return")
    window = wait_until("the 125 % caption",
                        lambda: (w := program.window()) and w.text.endswith(" f=125%") and w, timeout=5)
    checks.true("Edit1 has the focus after the scale change", controls(window)["Edit1"].focus)

    checks.equal("exit code", program.close(), 0)
    checks.equal("settings file", program.settings(),
                 settings_file("12507", "maxi", "sombre", "1", "", "", "note"))


def test_blocked_save(run, checks):
    """A save that cannot complete leaves the old settings file whole, and nothing beside it."""
    desktop = run.desktop
    before = settings_file("1500", "maxi", "clair", "2", "", "", "note")
    program = run.launch(before)
    window = program.wait_shown()
    desktop.click(*centre(window, controls(window)["Panel_mini"]))
    wait_until("the compact layout", lambda: program.window().rect[3] == COMPACT_HEIGHT, timeout=5)
    lock = desktop.spawn(["wine", str(program.probe_exe), "lock-file", "tambrel.ini", "6"], cwd=program.folder,
                         stdout=subprocess.PIPE)
    checks.equal("probe locked the settings file", lock.stdout.readline().strip(), b"locked")
    checks.equal("exit code", program.close(), 0)
    lock.wait(15)
    checks.equal("settings file after the blocked save", program.settings(), before)
    checks.equal("files beside the program", sorted(p.name for p in program.folder.iterdir()
                                                      if p.suffix in (".ini", ".tmp")), ["tambrel.ini"])


def capture(run, program, colour, left=60, top=60):
    desktop = run.desktop
    spot = run.paint(colour, left, top)
    start_sampling(desktop, program)
    desktop.move(*spot)
    wait_text(program, "Edit2", "#%02X%02X%02X" % colour, timeout=10)
    desktop.move(*free_point(program.window()))


def wait_box(program, caption=None):
    def box():
        boxes = [b for b in program.boxes() if caption is None or b.text == caption]
        return boxes[0] if boxes else None
    return wait_until(f"the box {caption!r}" if caption else "a dialog", box, timeout=10)


def copy_four_forms(run, checks, program, window):
    """Captures a colour, then copies it with each copy panel; the controls found."""
    capture(run, program, (255, 128, 5))
    found = controls(window)
    for panel, text in (("Panel_rvb", "255,128,  5"), ("Panel_hexa", "#FF8005"),
                        ("Panel_hexa_pv", "#FF8005;"), ("Panel_hexa_n", "FF8005")):
        run.desktop.click(*centre(window, found[panel]))
        try:
            wait_until(f"{text!r} on the clipboard after a click on {panel}",
                       lambda: program.clipboard() == text, timeout=5)
        except Failure as failure:
            checks.true(str(failure), False, f"clipboard holds {program.clipboard()!r}")
        wait_text(program, "Panel_hexa", "copy #abcdef", timeout=5)
        checks.equal(f"{panel} caption after the confirmation", text_of(program, panel), CONTROLS[panel][4])
    return found


def test_copy(run, checks):
    desktop = run.desktop
    program = run.launch()
    window = program.wait_shown()
    found = copy_four_forms(run, checks, program, window)

    # Another program holds the clipboard open.
    lock = desktop.spawn(["wine", str(program.probe_exe), "lock-clipboard", "3"], stdout=subprocess.PIPE)
    checks.equal("probe locked the clipboard", lock.stdout.readline().strip(), b"locked")
    desktop.click(*centre(window, found["Panel_hexa_pv"]))
    box = wait_box(program, "Tambrel")
    checks.equal("clipboard error", box.labels(), ["Ne peut ouvrir le Presse-papiers."])
    program.press("Tambrel", "OK")
    wait_until("the error box to close", lambda: not program.boxes(), timeout=5)
    lock.wait(15)
    checks.equal("Panel_hexa caption after the error", text_of(program, "Panel_hexa"), "copy #abcdef")
    checks.equal("clipboard after the failed copy", program.clipboard(), "FF8005")
    checks.equal("exit code", program.close(), 0)


def test_hints(run, checks):
    desktop = run.desktop
    program = run.launch()
    window = program.wait_shown()
    found = controls(window)
    # A panel, a field and a label, the last painted by the program itself; then the bare surface.
    for name, text in (("Panel_rvb", " copie dans le presse-papier "),
                       ("Edit1", "    zone de saisie possible   ENTREE pour valider  "),
                       ("Label_temps", "temps au bout duquel la couleur est 'sauvegardée' ")):
        x, y = centre(window, found[name])
        desktop.move(x, y)
        desktop.move(x + 1, y)  # the hint timer starts on a move over the control
        try:
            hint = wait_until(f"the hint of {name}", lambda: program.hint(), timeout=5)
            checks.equal(f"hint of {name}", hint.text, text)
        except Failure as failure:
            checks.fail(str(failure))
    desktop.move(*free_point(window))
    try:
        wait_until("the hint to hide over the window's surface", lambda: program.hint() is None, timeout=5)
    except Failure as failure:
        checks.fail(str(failure))
    checks.equal("exit code", program.close(), 0)


# The control set's roles as MSAA numbers them, and the state that a control taking the focus has.
MSAA_ROLES = {"label": 0x29, "picture": 0x28, "button": 0x2B, "toggle": 0x2B, "pane": 0x10, "field": 0x2A,
              "list": 0x2E}
STATE_SYSTEM_FOCUSABLE = 0x100000


def read_accessible(program, window):
    """The controls by name, each as MSAA shows it to a screen reader in another process."""
    objects = program.accessible()
    read = {}
    for name, child in controls(window).items():
        if child.hwnd in objects:
            values = objects[child.hwnd]
            read[name] = SimpleNamespace(hwnd=child.hwnd, role=int(values.get("role", "0"), 16),
                                         name=values.get("name", ""), description=values.get("description", ""),
                                         value=values.get("value", ""), action=values.get("action", ""),
                                         state=int(values.get("state", "0"), 16))
    return read


def test_accessibility(run, checks):
    """What a screen reader reads through MSAA from another process: names, roles, hints, values,
    the panels' default action and who takes the focus."""
    desktop = run.desktop
    program = run.launch()
    window = program.wait_shown()
    found = read_accessible(program, window)
    check_accessible_names(checks, found, MSAA_ROLES)
    for name, (role, *_) in ACCESSIBLE.items():
        if name not in found:
            continue
        checks.equal(f"{name} default action", found[name].action, "Appuyer" if role in ("button", "toggle") else "")
        checks.equal(f"{name} focusable", bool(found[name].state & STATE_SYSTEM_FOCUSABLE), role in ("field", "list"))
    checks.equal("values after the load", {name: found[name].value for name in ("Edit2", "Edit3", "ComboBox1")},
                 {"Edit2": "#hexa", "Edit3": "2000", "ComboBox1": "100"})

    spot = run.paint((0x12, 0x34, 0x56), 350, 400)
    start_sampling(desktop, program)
    desktop.move(*spot)
    wait_text(program, "Edit2", "#123456", timeout=10)
    found = read_accessible(program, program.window())
    checks.equal("values after a capture",
                 {name: found[name].value for name in ("Edit1", "Panel2", "Panel4", "Panel_s2")},
                 {"Edit1": " 18, 52, 86", "Panel2": "#123456", "Panel4": "#123456", "Panel_s2": "#123456"})
    countdown = found["Label_temps"]
    checks.true("the countdown's name, then its time; its time is its value",
                countdown.name == accessible_name("Label_temps") + " : " + countdown.value
                and re.fullmatch(r"[0-9]\.[0-9] s", countdown.value), repr(countdown))

    # Pressed from the screen reader, the panel does what a click does.
    checks.equal("Panel_mini's default action done", program.probe("do-default", found["Panel_mini"].hwnd)[0], 0)
    wait_text(program, "Panel_mini", "maxi", timeout=5)
    checks.equal("exit code", program.close(), 0)


STATE_SYSTEM_PRESSED = 0x8


def give_keyboard(desktop, title_start="Tambrel v"):
    """Activates the window whose title begins so, the pointer staying where it is."""
    xid = next(xid for xid in desktop.run(["xdotool", "search", "--name", "^" + re.escape(title_start)]).split())
    desktop.run(["xdotool", "windowactivate", xid], check=True)
    wait_until("the window to have the keyboard",
               lambda: desktop.run(["xdotool", "getactivewindow"]).strip() == xid, timeout=10)


def test_screen_reader(run, checks):
    """What a reader gets through MSAA beyond the names: the reading order, each live value with its
    name, the toggles' state, and the events of a capture: one change of the captured swatch."""
    desktop = run.desktop
    program = run.launch()
    window = program.wait_shown()
    by_hwnd = {child.hwnd: name for name, child in controls(window).items()}
    checks.equal("reading order", [by_hwnd[hwnd] for hwnd in program.accessible() if hwnd in by_hwnd],
                 list(READING_ORDER))
    found = read_accessible(program, window)
    for name, (toggle, _) in TOGGLES.items():
        checks.equal(f"{name}: name, pressed, press", (found[name].name, bool(found[name].state & STATE_SYSTEM_PRESSED),
                                                      found[name].description), toggle)

    spot = run.paint((0x12, 0x34, 0x56), 350, 400)
    heard = {}
    def listen():
        heard["output"] = program.probe("events", "12", timeout=40)[1]
    listener = threading.Thread(target=listen)
    listener.start()
    time.sleep(2)  # the hook is in place once the probe has started; it then listens for 10 s more
    start_sampling(desktop, program)
    desktop.move(*spot)
    wait_text(program, "Edit2", "#123456", timeout=10)
    listener.join()
    events = [dict(field.split("=", 1) for field in line.split("\t")[1:])
              for line in heard.get("output", "").splitlines() if line.startswith("event")]
    swatch = [e["name"] for e in events if by_hwnd.get(e["hwnd"]) == "Panel2" and e["kind"] == "name"]
    checks.equal("the captured swatch's name changes, once", swatch, ["couleur récupérée : #123456"])
    checks.true("the countdown's changes reported", any(by_hwnd.get(e["hwnd"]) == "Label_temps" for e in events),
                f"{len(events)} events")

    found = read_accessible(program, program.window())
    for name, (spoken, value) in SPOKEN.items():
        checks.true(f"{name} read as {spoken!r}", re.fullmatch(spoken, found[name].name), found[name].name)
        if value is not None:
            checks.equal(f"{name}'s value", found[name].value, value)
    checks.equal("exit code", program.close(), 0)


def keys_do_what_clicks_do(run, checks, program, window, give_keyboard_to_program):
    """The capture key fills the three captured fields from the pixel under the pointer; each other
    key does what its click does, and none types into a field. Shared by both platforms' tests."""
    desktop = run.desktop
    spot = run.paint((255, 128, 5), 350, 400)
    desktop.move(*spot)
    give_keyboard_to_program()
    desktop.key("F8")
    wait_text(program, "Edit2", "#FF8005", timeout=5)
    checks.equal("captured by F8", (text_of(program, "Edit1"), commonest_colour(desktop, window, controls(window)["Panel2"])),
                 ("255,128,  5", (255, 128, 5)))
    for key, text in COPY_KEYS:
        desktop.key(key)
        try:
            wait_until(f"{text!r} on the clipboard after {key}", lambda: program.clipboard() == text, timeout=5)
        except Failure as failure:
            checks.true(str(failure), False, f"clipboard holds {program.clipboard()!r}")
        wait_text(program, "Panel_hexa", "copy #abcdef", timeout=5)
    checks.equal("the keys typed nothing", (text_of(program, "Edit1"), text_of(program, "Edit2")),
                 ("255,128,  5", "#FF8005"))
    desktop.key("alt+m")
    wait_text(program, "Panel_mini", "maxi", timeout=5)
    desktop.key("alt+m")
    wait_text(program, "Panel_mini", "mini", timeout=5)
    desktop.key("alt+s")
    wait_text(program, "Panel_sombre", "clair", timeout=5)
    desktop.key("alt+p")
    wait_box(program)
    desktop.key("Escape")
    wait_until("the dialog to close", lambda: not program.boxes(), timeout=10)


def test_keys(run, checks):
    """Each key does what its click does. (Wine hands its hot keys only to its own windows' input,
    so Ctrl+Maj+F8 from a program outside Wine is not checked here.)"""
    program = run.launch()
    window = program.wait_shown()
    keys_do_what_clicks_do(run, checks, program, window, lambda: give_keyboard(run.desktop))
    checks.equal("exit code", program.close(), 0)


def test_entry(run, checks):
    desktop = run.desktop
    program = run.launch()
    window = program.wait_shown()
    found = controls(window)
    desktop.click(*centre(window, found["Edit2"]))
    wait_text(program, "Edit2", "#", timeout=5)
    desktop.type("00ff00")
    wait_text(program, "Edit2", "#00FF00", timeout=5)
    desktop.key("Return")
    wait_text(program, "Edit1", "  0,255,  0", timeout=5)
    checks.equal("Panel3 text", text_of(program, "Panel3"), "  0,255,  0 ou #00FF00")
    checks.equal("Panel3 colour on screen", commonest_colour(desktop, window, found["Panel3"]), (0, 255, 0))
    checks.equal("Panel2 colour on screen", commonest_colour(desktop, window, found["Panel2"]), (0, 255, 0))

    # A short hex colour: the application's error box, in front of a window no longer on top.
    desktop.click(*centre(window, found["Edit1"]))
    wait_text(program, "Edit1", "", timeout=5)
    desktop.click(*centre(window, found["Edit2"]))
    wait_text(program, "Edit2", "#", timeout=5)
    desktop.type("00FF")
    wait_text(program, "Edit2", "#00FF", timeout=5)
    desktop.key("Return")
    box = wait_box(program, "Tambrel")
    checks.equal("format error", box.labels(), ['Format de couleur invalide. Format: "#RRGGBB".'])
    window = program.window()
    checks.true("the window is not on top while the box is open", not window.topmost)
    checks.true("the box is in front of the window", 0 <= box.z < window.z, f"box z={box.z}, window z={window.z}")
    program.press("Tambrel", "OK")
    wait_until("the error box to close", lambda: not program.boxes(), timeout=5)
    checks.true("on top again after the box", wait_until("topmost", lambda: program.window().topmost, timeout=5))
    checks.equal("Panel3 text after the error", text_of(program, "Panel3"), "  0,255,  0 ou #00FF00")

    # The palette dialog, cancelled: no colour or text changes.
    watched = ("Edit1", "Edit2", "Panel_s1", "Panel_s2", "Panel3")
    before = {name: text_of(program, name) for name in watched}
    desktop.click(*centre(window, found["SpeedButton_couleur"]))
    dialog = wait_box(program)
    window = program.window()
    checks.true("the window is not on top while the palette is open", not window.topmost)
    checks.true("the palette is in front of the window", 0 <= dialog.z < window.z,
                f"dialog z={dialog.z}, window z={window.z}")
    desktop.key("Escape")
    wait_until("the palette to close", lambda: not program.boxes(), timeout=5)
    checks.true("on top again after the palette", wait_until("topmost", lambda: program.window().topmost, timeout=5))
    checks.equal("texts after cancelling the palette", {name: text_of(program, name) for name in watched}, before)
    checks.equal("Panel2 colour after cancelling the palette", commonest_colour(desktop, window, found["Panel2"]),
                 (0, 255, 0))
    checks.equal("exit code", program.close(), 0)


# ---- The settings file against the faults a user meets ----

def wine_attributes(desktop, path, *changes):
    """The file's attribute letters as Windows shows them ("AHS"), after `changes` such as "+h"."""
    def attrib(*arguments):
        return subprocess.run(["wine", "attrib", *arguments, path.name], env=desktop.env, cwd=path.parent,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=30).stdout.decode(errors="replace")
    for change in changes:  # one at a time: Wine's attrib applies only the last of several
        attrib(change)
    return "".join(sorted(attrib()[:12].replace(" ", "")))


def beside(program):
    """Names of the settings and temporary files in the program's folder."""
    return sorted(p.name for p in program.folder.iterdir() if p.suffix in (".ini", ".tmp"))


def close_after_theme_change(program, checks, case):
    """Flips the theme, which the close saves as line 3, and closes the window."""
    window = program.wait_shown()
    before = text_of(program, "Panel_sombre")
    run_click(program, window, "Panel_sombre")
    wait_until(f"{case}: the theme to change", lambda: text_of(program, "Panel_sombre") != before, timeout=5)
    # A message box would hold the program open, and the close would time out.
    checks.equal(f"{case}: exit code", program.close(), 0)


def run_click(program, window, name):
    program.desktop.click(*centre(window, controls(window)[name]))


STORED = settings_file("1500", "mini", "sombre", "2", "", "", "note")
SAVED = settings_file("1500", "mini", "clair", "2", "", "", "note")  # STORED after a theme change


def test_settings_faults(run, checks):
    """A read-only, a hidden, a stale temporary file and a non-ASCII folder, each in its own run."""
    desktop = run.desktop

    # Read-only: the save fails without a word, and the file stays as it was.
    program = run.launch(STORED, prepare=lambda p: p.ini.chmod(0o444))
    close_after_theme_change(program, checks, "read-only")
    checks.equal("read-only: file", program.settings(), STORED)
    checks.equal("read-only: still read-only", wine_attributes(desktop, program.ini), "AR")
    checks.equal("read-only: files", beside(program), ["tambrel.ini"])

    # Hidden and system: the new file keeps them.
    program = run.launch(STORED, prepare=lambda p: wine_attributes(desktop, p.ini, "+h", "+s"))
    close_after_theme_change(program, checks, "hidden")
    checks.equal("hidden: file", program.settings(), SAVED)
    checks.equal("hidden: attributes", wine_attributes(desktop, program.ini), "AHS")
    checks.equal("hidden: files", beside(program), ["tambrel.ini"])

    # A temporary file left by a crash, hidden as a crash after its attributes were set leaves it.
    def stale(p):
        (p.folder / "tambrel.ini.tmp").write_bytes(b"1500\r\nmi")
        wine_attributes(desktop, p.folder / "tambrel.ini.tmp", "+h")
    program = run.launch(STORED, prepare=stale)
    close_after_theme_change(program, checks, "stale temporary file")
    checks.equal("stale temporary file: file", program.settings(), SAVED)
    checks.equal("stale temporary file: files", beside(program), ["tambrel.ini"])

    # A folder whose name is not ASCII.
    program = run.launch(STORED, folder="Données")
    window = program.wait_shown()
    checks.equal("Données: caption after the load", window.text, "Tambrel v3.5 1280 x 1024 f=150%")
    checks.equal("Données: compact layout loaded", window.rect[3], COMPACT_HEIGHT)
    close_after_theme_change(program, checks, "Données")
    checks.equal("Données: file", program.settings(), SAVED)


def mount_tmpfs(folder, size):
    folder.mkdir(parents=True)
    result = subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size},mode=755", "tambrel-e2e", str(folder)],
                            capture_output=True, timeout=20)
    if result.returncode != 0:
        raise Skip(f"cannot mount a tmpfs here: {result.stderr.decode(errors='replace').strip()}")


def unmount(folder):
    if subprocess.run(["umount", str(folder)], capture_output=True, timeout=20).returncode != 0:
        subprocess.run(["umount", "-l", str(folder)], capture_output=True, timeout=20)


def fill(folder):
    """Fills the file system that holds `folder` to the last byte."""
    with open(folder / "filler", "wb", buffering=0) as filler:
        for size in (1 << 16, 1 << 12, 1 << 9, 1):
            try:
                while True:
                    filler.write(b"\0" * size)
            except OSError:
                pass


def test_settings_full_or_read_only_disk(run, checks):
    """On a full disk the old file stays whole; from a read-only one the program starts with the
    defaults and closes without a box. Root ignores file permissions, not these."""
    disk = run.folder / "disk"
    mount_tmpfs(disk, "2m")
    try:
        def full(program):
            program.log_path = run.folder / "full-wine.log"
            fill(disk)
        program = run.launch(STORED, folder=disk / "full", prepare=full)
        close_after_theme_change(program, checks, "full disk")
        checks.equal("full disk: file", program.settings(), STORED)
        checks.equal("full disk: files", beside(program), ["tambrel.ini"])
        program.stop()
        (disk / "filler").unlink()

        def read_only(program):
            program.log_path = run.folder / "read-only-wine.log"
            subprocess.run(["mount", "-o", "remount,ro", str(disk)], check=True, capture_output=True, timeout=20)
        program = run.launch(folder=disk / "read-only", prepare=read_only)
        window = program.wait_shown()
        checks.equal("read-only disk: caption", window.text, "Tambrel v3.5 1280 x 1024 f=100%")
        checks.equal("read-only disk: outer rectangle", window.rect, (LEFT, TOP, WIDTH, FULL_HEIGHT))
        checks.equal("read-only disk: delay", text_of(program, "Edit3"), "2000")
        checks.equal("read-only disk: exit code", program.close(), 0)
        checks.equal("read-only disk: files", beside(program), [])
    finally:
        for program in run.programs:
            program.stop()
        unmount(disk)


def settings_with(first):
    """What the probe's save loop writes: `first`, then "ligne 2" to "ligne 20"."""
    return settings_file(first, *(f"ligne {n}" for n in range(2, 21)))


def test_killed_while_saving(run, checks, kills=200):
    """Killed at random moments of a save loop, the file is always one whole version."""
    folder = run.folder / "kills"
    folder.mkdir()
    ini = folder / "tambrel.ini"
    versions = {settings_with("1111"), settings_with("2222")}
    probe = Path(run.windows_build).resolve() / "tambrel_probe.exe"
    command = ["wine", str(probe), "save-loop", "Z:" + str(ini).replace("/", "\\"), "1111", "2222"]
    seed = random.randrange(1 << 32)
    chance = random.Random(seed)
    env = run.desktop.env
    # One wineserver for the whole loop: each kill would otherwise pay for a new one.
    subprocess.run(["wineserver", "-p"], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=20, check=True)
    def save_and_kill():
        saver = subprocess.Popen(command, env=env, cwd=folder, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                 stderr=subprocess.DEVNULL)
        try:
            ready, _, _ = select.select([saver.stdout], [], [], 20)
            started = ready and saver.stdout.readline().strip() == b"saving"
            if started:
                time.sleep(chance.uniform(0, 0.01))
        finally:
            saver.kill()
            saver.wait()
            saver.stdout.close()
        return started

    try:
        for kill in range(1, kills + 1):
            # On a loaded machine Wine was seen, once in about a thousand starts, to leave a
            # process that never ran its program; the kill's property is about the file, so such
            # a start is said and made once more, and a second one fails the test.
            started = save_and_kill()
            if not started:
                print(f"kill {kill}: the save loop never started under Wine; started once more")
                started = save_and_kill()
            if not checks.true(f"kill {kill} (seed {seed}): the save loop saved after the kill before", started):
                return
            content = ini.read_bytes() if ini.exists() else None
            if not checks.true(f"kill {kill} (seed {seed}): a whole version", content in versions,
                               "no file" if content is None else repr(content)):
                return
    finally:
        subprocess.run(["wineserver", "-k"], env=env, timeout=20, check=False)


# ---- Other desktops ----

def on_screen(window, width, height):
    """The whole window lies on a screen of `width` x `height`."""
    left, top, outer_width, outer_height = window.rect
    return left >= 0 and top >= 0 and left + outer_width <= width and top + outer_height <= height


def test_small_screens(run, checks):
    """Opened centred for the designed 300 x 374; moved partly off the screen and switched to the
    compact layout, it comes back on, checked with the full layout's size."""
    for width, height in ((800, 600), (640, 480)):
        screen = f"{width}x{height}"
        run.use_desktop(screen=(width, height))
        desktop = run.desktop
        program = run.launch()
        window = program.wait_shown()
        checks.equal(f"{screen}: caption", window.text, f"Tambrel v3.5 {width} x {height} f=100%")
        checks.equal(f"{screen}: outer rectangle", window.rect,
                     ((width - 300) // 2, (height - 374) // 2, WIDTH, FULL_HEIGHT))
        checks.equal(f"{screen}: pointer at the centre", desktop.pointer(), (width // 2, height // 2))

        desktop.run(["xdotool", "search", "--name", "^Tambrel v3.5", "windowmove", str(width - 200),
                     str(height - 150)], check=True)
        # The window manager may shift it by a few pixels; what matters is that it overhangs.
        window = wait_until(f"{screen}: the window moved", lambda: (w := program.window()) and
                            w.rect[0] > width - WIDTH and w.rect[1] > height - FULL_HEIGHT and w, timeout=5)
        run_click(program, window, "Panel_mini")
        window = wait_until(f"{screen}: the compact layout", lambda: (w := program.window()) and
                            w.rect[3] == COMPACT_HEIGHT and w, timeout=5)
        # Wine adopts the window manager's late answer to the move of the left edge, so the top
        # that the program set shows only with the next change of size.
        checks.equal(f"{screen}: compact: left edge", window.rect[0], width - WIDTH)
        checks.true(f"{screen}: compact: on the screen", on_screen(window, width, height), str(window.rect))
        run_click(program, window, "Panel_mini")
        window = wait_until(f"{screen}: the full layout", lambda: (w := program.window()) and
                            w.rect[3] == FULL_HEIGHT and w, timeout=5)
        checks.equal(f"{screen}: full layout rectangle", window.rect,
                     (width - WIDTH, height - FULL_HEIGHT, WIDTH, FULL_HEIGHT))
        checks.true(f"{screen}: full: on the screen", on_screen(window, width, height), str(window.rect))
        checks.equal(f"{screen}: exit code", program.close(), 0)


def test_second_monitor(run, checks):
    """A 1024 x 768 monitor right of the 1280 x 1024 primary: the window and caption go by the
    primary, and a colour on the second monitor is sampled and captured."""
    run.use_desktop(second_monitor=(1024, 768))
    desktop = run.desktop
    program = run.launch()
    window = program.wait_shown()
    checks.equal("monitors", program.probe("monitors")[1].splitlines(),
                 ["monitor\trect=0,0,1280,1024\tprimary=1", "monitor\trect=1280,0,1024,768\tprimary=0"])
    checks.equal("caption", window.text, "Tambrel v3.5 1280 x 1024 f=100%")
    checks.equal("outer rectangle", window.rect, (LEFT, TOP, WIDTH, FULL_HEIGHT))
    checks.equal("pointer moved to the primary's centre", desktop.pointer(), (640, 512))

    spot = run.paint((0x9A, 0x3C, 0xE1), 1700, 300)
    start_sampling(desktop, program)
    desktop.move(*spot)
    wait_text(program, "Edit1", "154, 60,225", timeout=10)
    found = controls(program.window())
    for name, want in (("Label1", "X,Y :  1800,  400"), ("Panel_s1", "154, 60,225"), ("Panel_s2", "#9A3CE1"),
                       ("Edit2", "#9A3CE1")):
        checks.equal(f"{name} text", found[name].text, want)
    checks.equal("exit code", program.close(), 0)


def test_locales(run, checks):
    """French and German: the decimal comma in the countdown and the labels; the delay field works."""
    for locale in ("fr_FR.UTF-8", "de_DE.UTF-8"):
        run.use_desktop(locale=locale)
        desktop = run.desktop
        program = run.launch()
        window = program.wait_shown()
        checks.equal(f"{locale}: Label3", text_of(program, "Label3"),
                     "toute valeur STABLE durant 2,0 secondes est récupérée")
        spot = run.paint((0x40, 0x80, 0xC0), 60, 60)
        start_sampling(desktop, program)
        desktop.move(*spot)
        countdown = re.compile(r"^[0-9],[0-9] s$")
        try:
            wait_until(f"{locale}: a countdown", lambda: countdown.match(text_of(program, "Label_temps") or ""),
                       timeout=5, interval=0.02)
        except Failure as failure:
            checks.fail(f"{failure}; it reads {text_of(program, 'Label_temps')!r}")
        found = controls(window)
        desktop.click(*centre(window, found["Edit3"]))
        desktop.key("End", "BackSpace", "BackSpace", "BackSpace", "BackSpace")
        desktop.type("1500")
        desktop.key("Return")
        wait_text(program, "Label3", "toute valeur STABLE durant 1,5 seconde est récupérée", timeout=5)
        checks.equal(f"{locale}: exit code", program.close(), 0)
        checks.equal(f"{locale}: settings file", program.settings(), settings_file("1500", "maxi", "clair", "0"))


class TestRun:
    """One test's desktop and folder, and the programs it launched, all stopped at the end. The
    Linux program's tests make theirs from it too."""

    def __init__(self, desktop, folder):
        self.desktop = desktop
        self.folder = Path(folder)
        self.screenshot = self.folder / "failure.png"
        self.programs = []

    def __enter__(self):
        if self.folder.exists():
            shutil.rmtree(self.folder)
        self.folder.mkdir(parents=True)
        self.desktop.__enter__()
        return self

    def __exit__(self, *exc):
        try:
            for program in self.programs:
                program.stop()
        finally:
            self.desktop.stop()

    def paint(self, rgb, left, top, size=200):
        return self.desktop.paint(self.folder, rgb, left, top, size)

    def save_screen(self):
        self.desktop.save_screenshot(self.screenshot)


class Run(TestRun):
    """A test of tambrel.exe under Wine."""

    def __init__(self, prefix, windows_build, folder):
        super().__init__(Desktop(prefix), folder)
        self.windows_build = windows_build

    def launch(self, settings=None, folder=None, prepare=None):
        """Starts tambrel.exe from a fresh folder (under the run's, unless absolute), with `settings`
        as its file; `prepare(program)` runs just before the start."""
        program = Program(self.desktop, self.windows_build, self.folder / (folder or f"program{len(self.programs) + 1}"),
                          settings)
        self.programs.append(program)
        if prepare:
            prepare(program)
        return program.start()

    def use_desktop(self, **options):
        """Replaces the desktop by one with another screen size or locale (see Desktop)."""
        for program in self.programs:
            program.stop()
        self.desktop.stop()
        self.desktop = Desktop(self.desktop.prefix, **options)
        self.desktop.__enter__()


TESTS = {name[len("test_"):]: test for name, test in globals().items() if name.startswith("test_")}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--windows-build", required=True, type=Path)
    parser.add_argument("--work", required=True, type=Path)
    parser.add_argument("test", choices=["prefix", "prefix-removal", *TESTS])
    args = parser.parse_args()
    prefix = args.work / "wineprefix"
    if args.test == "prefix":
        create_prefix(prefix)
        return 0
    if args.test == "prefix-removal":
        remove_prefix(prefix)
        return 0

    return run_checked(args.test, TESTS[args.test], Run(prefix, args.windows_build, args.work / "runs" / args.test))


def run_checked(name, test, run):
    """Runs `test(run, checks)` with `run`, a desktop of its own, and prints every failed check; the
    exit code. The Linux program's tests run theirs through it too."""
    def overtime(*_):
        raise Failure("the test ran for more than 150 s")
    signal.signal(signal.SIGALRM, overtime)
    signal.signal(signal.SIGTERM, overtime)
    signal.alarm(150)

    with run:
        checks = Checks(run.save_screen)
        try:
            test(run, checks)
        except Skip as skip:
            print(f"{name}: skipped: {skip}")
            return SKIPPED
        except Failure as failure:
            checks.fail(str(failure))
        except Exception:
            checks.fail(traceback.format_exc())
    for failure in checks.failures:
        print(f"FAILED: {failure}")
    if checks.failures:
        print(f"screen at the first failure: {run.screenshot}")
        return 1
    print(f"{name}: all checks passed")
    return 0

if __name__ == "__main__":
    sys.exit(main())
