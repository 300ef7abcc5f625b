"""A private desktop for driving the real Linux program build/linux/tambrel.

The X display, openbox, pointer, keys, screenshots and colour helper windows are those of the
Windows tests (tests/e2e/harness.py). The program is read from the outside: its controls through
AT-SPI (pyatspi, on the D-Bus session bus that `dbus-run-session` gives this process), its frame,
stacking and always-on-top state through the window manager's properties, the clipboard with
xclip and the settings file from disk. Every process started here is stopped here, by its own id.
"""

import os
import shutil
import subprocess
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "e2e"))

import pyatspi  # noqa: E402  (Debian's python3-pyatspi, for /usr/bin/python3)
from gi.repository import Atspi  # noqa: E402
from harness import Desktop, Failure, wait_until, _die_with_parent, _stop  # noqa: E402,F401

# Roles that hold controls without being one: the form's own surface, its scrolling area.
CONTAINER_ROLES = {pyatspi.ROLE_FILLER, pyatspi.ROLE_SCROLL_PANE, pyatspi.ROLE_VIEWPORT, pyatspi.ROLE_PANEL,
                   pyatspi.ROLE_REDUNDANT_OBJECT}
# The window's own parts, not controls.
WINDOW_PART_ROLES = {pyatspi.ROLE_SCROLL_BAR}
# Top-level windows that are not the form's or its dialogs'.
TRANSIENT_ROLES = {pyatspi.ROLE_TOOL_TIP, pyatspi.ROLE_POPUP_MENU, pyatspi.ROLE_MENU, pyatspi.ROLE_WINDOW}
# The message boxes' and the colour dialog's.
DIALOG_ROLES = ("dialog", "alert", "color chooser")


def qt_environment(display, folder):
    """The program's environment: this display, this run's session bus, nothing of the user's own."""
    keep = ("PATH", "DBUS_SESSION_BUS_ADDRESS")
    env = {key: os.environ[key] for key in keep if key in os.environ}
    runtime = Path(folder) / "runtime"
    runtime.mkdir(mode=0o700, parents=True, exist_ok=True)
    env.update(
        DISPLAY=display,
        HOME=str(folder),
        XDG_CONFIG_HOME=str(Path(folder) / "config"),
        XDG_RUNTIME_DIR=str(runtime),
        QT_QPA_PLATFORM="xcb",
        QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
        # "." as the decimal separator, whatever the machine's locale.
        LANG="C.UTF-8",
        LC_ALL="C.UTF-8",
    )
    return env


class LinuxDesktop(Desktop):
    """Xvfb with openbox, as for the Windows tests, and the environment for the Qt program."""

    def __init__(self, folder, screen=None, dpi=None):
        """`dpi` is the desktop's Xft.dpi, which gives Qt its scale (192 for 200 %) and openbox
        its title bar's font."""
        super().__init__(prefix=folder, **({"screen": screen} if screen else {}))
        self.folder = Path(folder)
        self.dpi = dpi
        self.scale = dpi / 96 if dpi else 1.0

    def _start_x(self):
        # Xvfb picks a free display itself and says which: tests that start at the same time
        # cannot take the same one.
        read, write = os.pipe()
        width, height = self.screen
        try:
            self.spawn(["Xvfb", "-displayfd", str(write), "-screen", "0", f"{width}x{height}x24",
                        "-nolisten", "tcp", "-noreset"], pass_fds=(write,),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            os.close(write)
            write = None
            with os.fdopen(read) as answer:
                read = None
                number = answer.readline().strip()
        finally:
            for fd in (read, write):
                if fd is not None:
                    os.close(fd)
        if not number.isdigit():
            raise Failure("Xvfb did not start")
        self.display = f":{number}"
        self.env = qt_environment(self.display, self.folder)
        if self.dpi:
            subprocess.run(["xrdb", "-merge"], input=f"Xft.dpi: {self.dpi}\n".encode(), env=self.env, check=True,
                           timeout=20)

    def spawn(self, command, env=None, **options):
        """As the Windows tests' spawn, with the environment of one program's own."""
        process = subprocess.Popen(command, env=env or self.env, stdin=subprocess.DEVNULL,
                                   preexec_fn=_die_with_parent, **options)
        self.processes.append(process)
        return process

    def xprop(self, window, name):
        return self.run(["xprop", "-id", str(window), name]).strip()

    def stacking(self):
        """Managed windows from the top of the stack down."""
        line = self.run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"])
        ids = [int(part.strip().rstrip(","), 16) for part in line.split("#", 1)[-1].split() if part.startswith("0x")]
        return list(reversed(ids))

    def clipboard(self):
        """The clipboard's text, or None while no program offers one."""
        result = subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=self.env, stdin=subprocess.DEVNULL,
                                capture_output=True, timeout=10)
        return result.stdout.decode("utf-8") if result.returncode == 0 else None


class Control:
    """One control as an assistive tool sees it; `rect` is in the client area's logical pixels.

    `text` is its text (an edit's, what a label or a panel shows), or else its accessible name.
    """

    def __init__(self, node, origin):
        extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        states = node.getState()
        self.node = node
        self.role = node.getRoleName()
        self.name = node.name
        self.description = node.description
        try:
            self.text = node.queryText().getText(0, -1)
        except NotImplementedError:
            self.text = node.name
        self.rect = (extents.x - origin[0], extents.y - origin[1], extents.width, extents.height)
        self.visible = states.contains(pyatspi.STATE_SHOWING)
        self.focus = states.contains(pyatspi.STATE_FOCUSED)

    def __repr__(self):
        return f"{self.role}({self.name!r}, {self.text!r}, {self.rect}, visible={self.visible})"


class XWindow:
    """A managed X window: its title, client and outer rectangles, place in the stack, on-top state."""

    def __init__(self, desktop, xid, z):
        self.xid, self.z = xid, z
        self.title = desktop.xprop(xid, "_NET_WM_NAME").partition("= ")[2][1:-1]
        self.topmost = "_NET_WM_STATE_ABOVE" in desktop.xprop(xid, "_NET_WM_STATE")
        frame = desktop.xprop(xid, "_NET_FRAME_EXTENTS").partition("= ")[2]
        left, right, top, bottom = (int(v) for v in frame.split(",")) if frame else (0, 0, 0, 0)
        geometry = dict(line.strip().split(": ", 1) for line in desktop.run(["xwininfo", "-id", str(xid)]).splitlines()
                        if ": " in line)
        x, y = int(geometry["Absolute upper-left X"]), int(geometry["Absolute upper-left Y"])
        width, height = int(geometry["Width"]), int(geometry["Height"])
        self.client = (x, y, width, height)
        self.rect = (x - left, y - top, width + left + right, height + top + bottom)


class Window:
    """A top-level window of the program: its caption, controls and place on the screen.

    `client` and `rect` (the outer rectangle, frame included) are in screen pixels; `z` counts
    from the top of the stack, so a window in front of another has the smaller z.
    """

    def __init__(self, node, scale, x_windows):
        extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        self.node = node
        self.role = node.getRoleName()
        self.scale = scale
        self.client = tuple(round(value * scale) for value in (extents.x, extents.y, extents.width, extents.height))
        self.children = []
        self._collect(node, (extents.x, extents.y))
        # The X window with the same client rectangle: its title is the caption that the title
        # bar shows, and the window manager tells its frame, stacking and on-top state.
        same = [w for w in x_windows if all(abs(a - b) <= 1 for a, b in zip(w.client, self.client))]
        x_window = same[0] if same else None
        self.xid = x_window.xid if x_window else None
        self.text = x_window.title if x_window else node.name
        self.rect = x_window.rect if x_window else None
        self.z = x_window.z if x_window else -1
        self.topmost = x_window.topmost if x_window else False

    def _collect(self, node, origin):
        for child in node:
            if child is None:
                continue
            if child.getRole() in CONTAINER_ROLES and not child.name:
                self._collect(child, origin)
            elif child.getRole() not in WINDOW_PART_ROLES:
                self.children.append(Control(child, origin))

    def labels(self):
        return [child.text for child in self.children if child.role == "label" and child.text]

    def screen_point(self, x, y):
        """Screen pixel of client-area point (x, y) in logical pixels."""
        return self.client[0] + round(x * self.scale), self.client[1] + round(y * self.scale)

    def __repr__(self):
        return f"Window({self.text!r}, {self.rect}, {len(self.children)} controls)"


class Program:
    """build/linux/tambrel copied into `folder`, run on `desktop`; its settings file beside it.

    Without a binary to copy, `start` is given the command that runs the program.
    """

    def __init__(self, desktop, folder, settings=None, scale=1.0, binary=None, qt_scale=None):
        """`scale` is the program's pixels' size in the screen's; `qt_scale`, the part of it that
        QT_SCALE_FACTOR gives (all of it unless told), the rest being the desktop's."""
        self.desktop = desktop
        self.folder = Path(folder).resolve()
        self.scale = scale
        self.qt_scale = scale if qt_scale is None else qt_scale
        if self.folder.exists():
            shutil.rmtree(self.folder)
        self.folder.mkdir(parents=True)
        self.exe = self.folder / "tambrel"
        if binary is not None:
            if not Path(binary).exists():
                raise Failure(f"{binary} is missing: build the linux preset first")
            shutil.copy(binary, self.exe)
        self.ini = self.folder / "tambrel.ini"
        if settings is not None:
            self.ini.write_bytes(settings)
        self.process = None
        self.log = None
        self._app = None

    def settings(self):
        """The settings file's bytes, or None while there is none."""
        return self.ini.read_bytes() if self.ini.exists() else None

    def start(self, command=None, extra_environment=None):
        self.log = open(self.folder / "program.log", "wb")
        environment = dict(self.desktop.env, **(extra_environment or {}))
        if self.qt_scale != 1.0:
            environment["QT_SCALE_FACTOR"] = f"{self.qt_scale:g}"
        self.process = self.desktop.spawn(command or [str(self.exe)], cwd=self.folder, env=environment,
                                          stdout=self.log, stderr=subprocess.STDOUT)
        return self

    def _application(self):
        if self._app is not None:
            return self._app
        pids = {self.process.pid} | _children_of(self.process.pid)
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.get_process_id() in pids:
                # What changes (names, states, texts) is read afresh each time; the rest once.
                app.set_cache_mask(Atspi.Cache.ROLE | Atspi.Cache.INTERFACES | Atspi.Cache.PARENT
                                   | Atspi.Cache.CHILDREN)
                self._app = app
                return app
        return None

    def x_windows(self):
        """The program's windows that the window manager manages, from the top of the stack down."""
        pids = {self.process.pid} | _children_of(self.process.pid)
        found = []
        for z, xid in enumerate(self.desktop.stacking()):
            pid = self.desktop.xprop(xid, "_NET_WM_PID").rpartition("= ")[2]
            if pid.isdigit() and int(pid) in pids:
                found.append(XWindow(self.desktop, xid, z))
        return found

    def _windows(self):
        app = self._application()
        if app is None:
            return []
        x_windows = self.x_windows()
        return [Window(node, self.scale, x_windows) for node in app
                if node is not None and node.getRole() not in TRANSIENT_ROLES
                and node.getState().contains(pyatspi.STATE_SHOWING)]

    def window(self):
        """The main window and its controls, or None while there is none."""
        windows = [w for w in self._windows() if w.role not in DIALOG_ROLES]
        return windows[0] if windows else None

    def wait_shown(self, timeout=30):
        """The main window once the settings load has given it its caption."""
        try:
            return wait_until("the main window with its caption",
                              lambda: (w := self.window()) and w.text.startswith("Tambrel v") and w.xid and w,
                              timeout=timeout, interval=0.1)
        except Failure as failure:
            # Say whether the program is gone, or still runs without a window that AT-SPI shows.
            code = self.process.poll()
            ended = f"the program ended with {code}" if code is not None else "the program still runs"
            raise Failure(f"{failure}; {ended}; its X windows: {[(w.xid, w.title) for w in self.x_windows()]}") from None

    def boxes(self):
        """Open dialogs and message boxes."""
        return [w for w in self._windows() if w.role in DIALOG_ROLES]

    def press(self, caption, button):
        """Clicks `button` in the dialog or message box `caption`, with the pointer."""
        for box in self.boxes():
            if box.text != caption:
                continue
            for child in _descendants(box.node):
                if child.getRole() == pyatspi.ROLE_PUSH_BUTTON and child.name.replace("&", "") == button:
                    extents = child.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                    centre = (extents.x + extents.width // 2, extents.y + extents.height // 2)
                    self.desktop.click(round(centre[0] * self.scale), round(centre[1] * self.scale))
                    return
        raise Failure(f"no button {button!r} in a window {caption!r}")

    def clipboard(self):
        return self.desktop.clipboard()

    def request_close(self):
        """The window manager's close request, as from the title bar's close button."""
        window = self.window()
        if window is None or not window.xid:
            raise Failure("no main window to close")
        # Asked of openbox by a message, not by Alt+F4: a key goes to whichever window has the
        # focus at that moment, which an activation just before does not always settle.
        self.desktop.run(["wmctrl", "-i", "-c", hex(window.xid)], check=True)

    def close(self, timeout=20):
        """A real close request; returns the exit code."""
        self.request_close()
        try:
            code = self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            state = _process_state(self.process.pid)
            shown = "its window is still shown" if self.x_windows() else "its window is gone"
            raise Failure(f"tambrel still runs {timeout} s after the close request ({state}; {shown})") from None
        self.log.close()
        return code

    def stop(self):
        """Ends the program if a failed check left it running."""
        if self.process and self.process.poll() is None:
            try:
                self.request_close()
                self.process.wait(10)
            except (subprocess.TimeoutExpired, Failure, OSError):
                _stop(self.process)
        if self.log:
            self.log.close()


def _process_state(pid):
    try:
        return "state " + Path(f"/proc/{pid}/status").read_text().split("State:", 1)[1].split("\n", 1)[0].strip()
    except (OSError, IndexError):
        return "no such process"


def _descendants(node):
    for child in node:
        if child is not None:
            yield child
            yield from _descendants(child)


def _children_of(pid):
    """Processes started by `pid` (runuser, env and the like stand between a launcher and the program)."""
    found = set()
    for proc in Path("/proc").iterdir():
        try:
            if proc.name.isdigit() and int((proc / "stat").read_text().rsplit(")", 1)[1].split()[1]) == pid:
                found.add(int(proc.name))
        except (OSError, IndexError, ValueError):
            continue
    return found | {grandchild for child in found for grandchild in _children_of(child)}
