"""The desktops the screen-reader checks run on, each with its own session.

A desktop here is a display server (Xvfb with openbox, or weston's headless
backend), a D-Bus session bus and the accessibility bus that Orca would
read, all started in a temporary folder of the test's own and ended again by
process id, also when a check fails or the test is killed.
"""

import ctypes
import glob
import os
import select
import shutil
import signal
import subprocess
import time


class Failure(Exception):
    pass


def wait_for(predicate, seconds, what, pump=lambda: time.sleep(0.05)):
    """Waits until predicate gives something true and gives it back; pump
    runs between tries (the screen reader's event loop, or a short sleep)."""
    deadline = time.monotonic() + seconds
    while True:
        result = predicate()
        if result:
            return result
        if time.monotonic() > deadline:
            raise Failure(f"{what} (waited {seconds} s)")
        pump()


def die_with_this_test():
    # If the test is killed outright (a CTest timeout), its children are
    # asked to end too.
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


def adopt_orphans():
    # The buses and weston start helpers of their own (the accessibility
    # bus's daemon, its registry, weston's shell); when their parent ends
    # first they come to this process, which ends and reaps them.
    PR_SET_CHILD_SUBREAPER = 36
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1)


def children():
    """The process ids whose parent is this process."""
    found = []
    for stat in glob.glob("/proc/[0-9]*/stat"):
        try:
            with open(stat) as file:
                # The name in brackets may hold spaces; the parent follows it.
                fields = file.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[1]) == os.getpid():
            found.append(int(stat.split("/")[2]))
    return found


def end_process(pid):
    """Asks a child to end, then makes it, and reaps it."""
    try:
        os.kill(pid, signal.SIGTERM)
        deadline = time.monotonic() + 5
        while os.waitpid(pid, os.WNOHANG) == (0, 0):
            if time.monotonic() > deadline:
                os.kill(pid, signal.SIGKILL)
                os.waitpid(pid, 0)
                break
            time.sleep(0.05)
    except ChildProcessError:
        pass  # reaped already
    except ProcessLookupError:
        pass


def read_line(reader, seconds, what):
    """One line a starting server writes to a pipe when it is ready."""
    line = b""
    deadline = time.monotonic() + seconds
    while not line.endswith(b"\n"):
        if not select.select([reader], [], [], max(0, deadline - time.monotonic()))[0]:
            raise Failure(f"{what} did not say it was ready")
        chunk = os.read(reader, 256)
        if not chunk:
            raise Failure(f"{what} ended before it was ready")
        line += chunk
    os.close(reader)
    return line.decode().strip()


class Desktop:
    """What both desktops share: the folders, the processes, the buses."""

    # Program name -> Debian package, for the one-line message when missing.
    TOOLS = {"dbus-daemon": "dbus", "/usr/libexec/at-spi-bus-launcher": "at-spi2-core"}

    def __init__(self, scratch, output):
        adopt_orphans()
        self.scratch = scratch
        self.output = output
        self.processes = []
        self.log = open(os.path.join(scratch, "desktop.log"), "w")
        # Nothing of the caller's desktop, buses or Qt settings reaches the
        # programs started here.
        self.env = {key: value for key, value in os.environ.items()
                    if not key.startswith(("QT_", "DBUS_", "AT_SPI", "XDG_", "WAYLAND_"))
                    and key not in ("DISPLAY", "XAUTHORITY", "SESSION_MANAGER")}
        home = os.path.join(scratch, "home")
        self.config = os.path.join(scratch, "config")
        self.runtime = os.path.join(scratch, "runtime")
        for folder in (home, self.config, self.runtime):
            os.makedirs(folder, mode=0o700)
        self.env.update(HOME=home, XDG_CONFIG_HOME=self.config, XDG_RUNTIME_DIR=self.runtime)

    @classmethod
    def missing_tools(cls):
        tools = {**Desktop.TOOLS, **cls.TOOLS}
        missing = {tool: package for tool, package in tools.items() if not shutil.which(tool)}
        try:
            import pyatspi  # noqa: F401
        except ImportError:
            missing["pyatspi"] = "python3-pyatspi gir1.2-atspi-2.0"
        return missing

    def start(self, command, **options):
        process = subprocess.Popen(command, env=self.env, stdin=subprocess.DEVNULL,
                                   stdout=self.log, stderr=self.log,
                                   preexec_fn=die_with_this_test, **options)
        self.processes.append(process)
        return process

    def start_session(self):
        self.start_display()
        self.start_buses()

    def start_buses(self):
        # A session bus of the test's own, and on it the accessibility bus
        # that the program and the screen reader find through it.
        reader, writer = os.pipe()
        self.start(["dbus-daemon", "--session", "--nofork", "--nosyslog",
                    f"--print-address={writer}"], pass_fds=(writer,))
        os.close(writer)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = read_line(reader, 10, "dbus-daemon")
        self.start(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
        # The screen reader in this process speaks on the same buses.
        os.environ.update(self.env)

    def close(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        for pid in children():
            end_process(pid)
        self.log.close()

    def screenshot(self):
        """Saves the screen as a PNG in the output folder; gives its path,
        or None where the desktop takes none."""
        return None


class X11Desktop(Desktop):
    TOOLS = {"Xvfb": "xvfb", "openbox": "openbox", "xprop": "x11-utils"}
    name = "X11 (Xvfb with openbox)"

    def start_display(self):
        reader, writer = os.pipe()
        self.start(["Xvfb", "-displayfd", str(writer), "-screen", "0", "1024x768x24",
                    "-nolisten", "tcp"], pass_fds=(writer,))
        os.close(writer)
        self.env["DISPLAY"] = ":" + read_line(reader, 15, "Xvfb")
        self.env["QT_QPA_PLATFORM"] = "xcb"
        self.start(["openbox", "--sm-disable"])
        wait_for(lambda: "window id" in subprocess.run(
            ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env,
            capture_output=True, text=True).stdout, 10, "openbox manages the screen")


class WaylandDesktop(Desktop):
    TOOLS = {"weston": "weston", "weston-screenshooter": "weston"}
    name = "Wayland (weston, headless)"

    @classmethod
    def missing_tools(cls):
        missing = super().missing_tools()
        if not glob.glob("/usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so"):
            missing["Qt's Wayland platform plugin"] = "qt6-wayland"
        return missing

    def start_display(self):
        socket = f"tempelo-test-{os.getpid()}"
        # --debug lets weston-screenshooter take pictures; an idle time of
        # 0 keeps the screen from ever blanking.
        self.start(["weston", "--backend=headless-backend.so", "--use-pixman",
                    f"--socket={socket}", "--idle-time=0", "--debug",
                    "--width=640", "--height=400"])
        wait_for(lambda: os.path.exists(os.path.join(self.runtime, socket)), 15,
                 "weston opens its socket")
        self.env["WAYLAND_DISPLAY"] = socket
        self.env["QT_QPA_PLATFORM"] = "wayland"

    def screenshot(self):
        before = set(glob.glob(os.path.join(self.output, "*.png")))
        result = subprocess.run(["weston-screenshooter"], env=self.env, cwd=self.output,
                                capture_output=True, text=True, timeout=15)
        if result.returncode != 0:
            raise Failure(f"weston-screenshooter failed: {result.stderr.strip()}")
        taken = sorted(set(glob.glob(os.path.join(self.output, "*.png"))) - before)
        if not taken:
            raise Failure("weston-screenshooter saved no picture")
        path = os.path.join(self.output, "wayland.png")
        os.replace(taken[-1], path)
        return path


DESKTOPS = {"x11": X11Desktop, "wayland": WaylandDesktop}
