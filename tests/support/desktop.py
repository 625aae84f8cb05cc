"""What the desktop tests share: a desktop of the test's own and the
programs run on it.

A desktop here is a display server with its own HOME, XDG_CONFIG_HOME and
XDG_RUNTIME_DIR in a temporary folder of the test's, so that the user's
settings are never read or written. Everything started on it is ended again
by process id, also when a check fails or the test is killed; no server and
no helper of one outlives the test.
"""

import ctypes
import glob
import os
import select
import shutil
import signal
import subprocess
import sys
import time

from checks import SKIPPED, Failure, part

# How long a server, a window or a tool may take to appear or answer. It only
# bounds a wait that ends as soon as the thing is there; on a loaded machine
# (a sanitizer build while other display servers run) the program's first
# window has taken more than 15 s.
STARTUP_SECONDS = 60


def wait_for(predicate, seconds, what, pump=lambda: time.sleep(0.1)):
    """Waits until predicate gives something true and gives it back; pump
    runs between tries (a screen reader's event loop, or a short sleep)."""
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
    # asked to end too; SIGTERM lets Xvfb remove its lock file.
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


def adopt_orphans():
    # Servers and buses start helpers of their own (the accessibility bus's
    # daemon, its registry, weston's shell); when their parent ends first
    # they come to this process, which ends and reaps them.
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
            raise Failure(f"{what} did not say it was ready (waited {seconds} s)")
        chunk = os.read(reader, 256)
        if not chunk:
            raise Failure(f"{what} ended before it was ready")
        line += chunk
    os.close(reader)
    return line.decode().strip()


def missing_tools_status(missing):
    """None when nothing is missing. Otherwise says what is missing and gives
    the exit status: 1 where apt-get could install it (the test would
    otherwise pass unseen), 77 (skipped) where it cannot."""
    if not missing:
        return None
    names = ", ".join(missing)
    if shutil.which("apt-get"):
        packages = " ".join(sorted(set(" ".join(missing.values()).split())))
        print(f"missing {names}: install them with apt-get install {packages}"
              " (./test.sh does)", file=sys.stderr)
        return 1
    print(f"skipped: {names} cannot be installed on this machine")
    return SKIPPED



# What a desktop on weston needs: the compositor and its screenshot tool.
WESTON_TOOLS = {"weston": "weston", "weston-screenshooter": "weston"}


def missing_qt_wayland():
    """Qt's Wayland platform plugin, by its package, where it is not
    installed: a program on a Wayland desktop needs it."""
    if glob.glob("/usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so"):
        return {}
    return {"Qt's Wayland platform plugin": "qt6-wayland"}


def start_sway(desktop, width, height, background):
    """Starts sway on its headless backend for a desktop, drawing in memory
    (pixman), with no input devices and no X server, its one output in the
    size and colour given; sets WAYLAND_DISPLAY and SWAYSOCK."""
    folder = os.path.join(desktop.config, "sway")
    os.makedirs(folder)
    config = os.path.join(folder, "config")
    with open(config, "w") as file:
        file.write("xwayland disable\n"
                   f"output HEADLESS-1 mode {width}x{height} bg {background} solid_color\n")
    env = dict(desktop.env, WLR_BACKENDS="headless", WLR_RENDERER="pixman",
               WLR_LIBINPUT_NO_DEVICES="1")
    command = ["sway", "--config", config]
    if os.geteuid() == 0:
        # sway refuses to run as root; in a user namespace of its own it
        # runs as an ordinary user, who is root outside of it.
        command = ["unshare", "--user", "--map-user=1000", "--map-group=1000", *command]
    desktop.start(command, env=env)
    socket = os.path.join(desktop.runtime, "wayland-1")
    wait_for(lambda: os.path.exists(socket), STARTUP_SECONDS, f"sway opens its socket {socket}")
    desktop.env["WAYLAND_DISPLAY"] = "wayland-1"
    # Where sway takes commands (swaymsg, waybar's look at the bar's state).
    desktop.env["SWAYSOCK"] = wait_for(
        lambda: glob.glob(os.path.join(desktop.runtime, "sway-ipc.*.sock")), STARTUP_SECONDS,
        "sway opens its command socket")[0]


def start_weston(desktop):
    """Starts weston on its headless backend for a desktop, 640x400, and
    points the desktop's Qt programs at it."""
    socket = f"tempelo-test-{os.getpid()}"
    # --debug lets weston-screenshooter take pictures; an idle time of 0
    # keeps the screen from ever blanking.
    desktop.start(["weston", "--backend=headless-backend.so", "--use-pixman",
                   f"--socket={socket}", "--idle-time=0", "--debug", "--width=640",
                   "--height=400"])
    wait_for(lambda: os.path.exists(os.path.join(desktop.runtime, socket)), STARTUP_SECONDS,
             "weston opens its socket")
    desktop.env.update(WAYLAND_DISPLAY=socket, QT_QPA_PLATFORM="wayland")


class Desktop:
    """A display server's session of the test's own: its folders, its
    environment, the processes started on it and their log."""

    # Program name -> Debian package, for the one-line message when missing;
    # each kind of desktop adds its own.
    TOOLS = {}
    # Nothing of the caller's desktop or Qt settings reaches the programs.
    HIDDEN_PREFIXES = ("QT_",)
    HIDDEN_NAMES = ("DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "SESSION_MANAGER")

    def __init__(self, scratch):
        adopt_orphans()
        self.scratch = scratch
        self.processes = []
        self.log = open(os.path.join(scratch, "desktop.log"), "w")
        self.env = {key: value for key, value in os.environ.items()
                    if not key.startswith(self.HIDDEN_PREFIXES) and key not in self.HIDDEN_NAMES}
        self.home = os.path.join(scratch, "home")
        self.config = os.path.join(scratch, "config")
        self.runtime = os.path.join(scratch, "runtime")
        for folder in (self.home, self.config, self.runtime):
            os.makedirs(folder, mode=0o700)
        self.env.update(HOME=self.home, XDG_CONFIG_HOME=self.config,
                        XDG_RUNTIME_DIR=self.runtime)
        # No session bus until a desktop starts one of its own: without an
        # address, libdbus would start one through X11 autolaunch (where
        # dbus-x11 is installed), which outlives the test and slows the
        # program's start.
        self.env["DBUS_SESSION_BUS_ADDRESS"] = "disabled:"

    @classmethod
    def missing_tools(cls):
        """Program name -> package, of the tools this desktop needs and the
        machine lacks."""
        tools = {}
        for kind in reversed(cls.__mro__):
            tools.update(vars(kind).get("TOOLS", {}))
        return {tool: package for tool, package in tools.items() if not shutil.which(tool)}

    def start_session(self):
        self.start_display()

    def start_display(self):
        raise NotImplementedError

    def banner(self):
        """The line the test prints once the session runs."""
        raise NotImplementedError

    def start(self, command, env=None, **options):
        """Starts a program on the desktop, with the desktop's environment
        unless given another; close() ends it."""
        process = subprocess.Popen(command, env=env or self.env, stdin=subprocess.DEVNULL,
                                   stdout=self.log, stderr=self.log,
                                   preexec_fn=die_with_this_test, **options)
        self.processes.append(process)
        return process

    def run(self, *command, may_fail=False):
        """Runs a tool on the desktop to its end and gives back what it printed."""
        try:
            result = subprocess.run(command, env=self.env, capture_output=True, text=True,
                                    timeout=STARTUP_SECONDS)
        except subprocess.TimeoutExpired:
            raise Failure(f"{' '.join(command)} did not end (waited {STARTUP_SECONDS} s)")
        if result.returncode != 0 and not may_fail:
            raise Failure(f"{' '.join(command)} failed: {result.stderr.strip()}")
        return result.stdout.strip()

    def log_tail(self, length=4000):
        self.log.flush()
        with open(self.log.name) as log:
            return log.read()[-length:]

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


class X11Desktop(Desktop):
    """Xvfb with openbox as the window manager."""

    TOOLS = {"Xvfb": "xvfb", "openbox": "openbox", "xprop": "x11-utils"}

    def start_server(self):
        """Starts Xvfb on a free display, which it names when it is ready.
        By default an X server starts over whenever its last client leaves,
        and drops a client that connected in that moment: openbox, started
        while the first xprop that waits for it is leaving, would end at
        once. So it never starts over."""
        reader, writer = os.pipe()
        self.start(["Xvfb", "-displayfd", str(writer), "-screen", "0", "1024x768x24",
                    "-nolisten", "tcp", "-noreset"], pass_fds=(writer,))
        os.close(writer)
        self.display = ":" + read_line(reader, STARTUP_SECONDS, "Xvfb")
        self.env["DISPLAY"] = self.display
        return self.display

    def start_display(self):
        self.start_server()
        self.env["QT_QPA_PLATFORM"] = "xcb"
        self.start(["openbox", "--sm-disable"])
        wait_for(lambda: "window id" in self.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK",
                                                 may_fail=True),
                 STARTUP_SECONDS, "openbox manages the screen")

    def banner(self):
        return f"X server {self.display} with openbox"


def run_on_desktop(desktop, scenarios, *arguments):
    """Starts the desktop's session and runs the scenarios on it in turn, as
    scenario(desktop, *arguments), in one part: each goes on from where the
    one before left the desktop, so a failure ends the rest, shown with the
    end of what the desktop's programs printed. The desktop ends either
    way."""
    try:
        with part(type(desktop).__name__, lambda: sys.stderr.write(desktop.log_tail())):
            desktop.start_session()
            print(desktop.banner(), flush=True)
            for scenario in scenarios:
                scenario(desktop, *arguments)
    finally:
        desktop.close()
