"""GNOME Shell 43 as a desktop of the test's own: on its headless backend (a
virtual 1280x800 monitor, no X11), in unsafe mode so that
org.gnome.Shell.Eval reads the panel's actors, with a session bus and a
system bus of its own (each a dbus-daemon listening in the desktop's
folder; without any system bus the shell ends at its start), its own HOME
and XDG folders, and the settings in a keyfile there that enable the top
bar's extension, or not, before the start. The shell's PATH holds only a
folder with the tempelo given, which the extension runs.
"""

import ast
import json
import os
import re
import shutil
import subprocess

from checks import Failure, require
from desktop import STARTUP_SECONDS, Desktop, read_line, wait_for
from program import STORE_NAME

UUID = "tempelo@brennaforge.org"
INDICATOR = f"Main.panel.statusArea['{UUID}']"

BUS_CONFIG = """<busconfig>
  <type>{kind}</type>
  <listen>unix:{address}</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
    <allow user="*"/>
  </policy>
</busconfig>
"""


class ShellDesktop(Desktop):
    """GNOME Shell on its headless backend, on buses of its own."""

    TOOLS = {"gnome-shell": "gnome-shell", "dbus-daemon": "dbus", "gdbus": "libglib2.0-bin"}

    def __init__(self, scratch, program, extension, with_program=True, enabled=True,
                 pictures=None):
        super().__init__(scratch)
        self.program = program
        self.pictures = pictures
        self.data = os.path.join(scratch, "data")
        extensions = os.path.join(self.data, "gnome-shell", "extensions")
        os.makedirs(extensions)
        shutil.copytree(extension, os.path.join(extensions, UUID))
        # The settings the shell reads at its start, the extension enabled.
        settings = os.path.join(self.config, "glib-2.0", "settings")
        os.makedirs(settings)
        with open(os.path.join(settings, "keyfile"), "w") as keyfile:
            enabled_list = f"'{UUID}'" if enabled else ""
            keyfile.write(f"[org/gnome/shell]\nenabled-extensions=[{enabled_list}]\n"
                          "welcome-dialog-last-shown-version='999'\n")
        # The one tempelo the shell finds.
        self.bin = os.path.join(scratch, "bin")
        os.makedirs(self.bin)
        if with_program:
            os.symlink(os.path.realpath(program), os.path.join(self.bin, "tempelo"))
        self.env.update(XDG_DATA_HOME=self.data, GSETTINGS_BACKEND="keyfile", TZ="UTC",
                        PATH=self.bin, LANG="C.UTF-8", XDG_SESSION_TYPE="wayland")
        for name in ("LD_PRELOAD", "XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP"):
            self.env.pop(name, None)
        self.shell = None

    # The shell's PATH holds tempelo alone: the tools are found on the test's.
    def start(self, command, env=None, **options):
        return super().start([shutil.which(command[0]) or command[0], *command[1:]], env, **options)

    def run(self, *command, may_fail=False):
        return super().run(shutil.which(command[0]) or command[0], *command[1:],
                           may_fail=may_fail)

    @property
    def store(self):
        return os.path.join(self.config, STORE_NAME)

    def save(self, text):
        # As the program saves: the whole file anew, put in place at once.
        with open(self.store + ".new", "w", encoding="utf-8") as store:
            store.write(text)
        os.replace(self.store + ".new", self.store)

    def start_bus(self, kind):
        folder = os.path.join(self.scratch, f"{kind}-bus")
        os.makedirs(folder)
        address = (f"path={folder}/bus_socket" if kind == "system" else f"dir={folder}")
        config = os.path.join(folder, "bus.conf")
        with open(config, "w") as file:
            file.write(BUS_CONFIG.format(kind=kind, address=address))
        reader, writer = os.pipe()
        self.start(["dbus-daemon", f"--config-file={config}", "--nofork",
                    f"--print-address={writer}"], pass_fds=(writer,))
        os.close(writer)
        return read_line(reader, STARTUP_SECONDS, f"the {kind} bus")

    def start_display(self):
        # Without any system bus the shell ends at its start.
        self.env["DBUS_SYSTEM_BUS_ADDRESS"] = self.start_bus("system")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self.start_bus("session")
        self.shell = self.start(["gnome-shell", "--headless", "--wayland", "--no-x11",
                                 "--virtual-monitor", "1280x800", "--unsafe-mode"])
        wait_for(lambda: self.evaluate_quietly("Main.layoutManager._startingUp === false"),
                 STARTUP_SECONDS, "GNOME Shell has started")
        # The overview the shell starts in lies over the desktop, not the bar.
        self.evaluate("Main.overview.hide(); true")

    def banner(self):
        return f"GNOME Shell {self.run('gnome-shell', '--version')} on its headless backend"

    def call(self, path, method, *arguments, may_fail=False):
        if self.shell.poll() is not None:
            raise Failure(f"GNOME Shell ended with status {self.shell.returncode}")
        return self.run("gdbus", "call", "--session", "--dest", "org.gnome.Shell",
                        "--object-path", path, "--method", method, *arguments,
                        may_fail=may_fail)

    def evaluate_quietly(self, script):
        """What the script gives in the shell, read back from JSON; None
        where the shell does not answer yet or the script fails."""
        answer = self.call("/org/gnome/Shell", "org.gnome.Shell.Eval", script, may_fail=True)
        match = re.fullmatch(r"\(true, (.*)\)", answer, re.S)
        if not match:
            return None
        return json.loads(ast.literal_eval(match.group(1)))

    def evaluate(self, script):
        answer = self.call("/org/gnome/Shell", "org.gnome.Shell.Eval", script)
        match = re.fullmatch(r"\(true, (.*)\)", answer, re.S)
        if not match:
            raise Failure(f"the shell did not run {script!r}: {answer}")
        return json.loads(ast.literal_eval(match.group(1)))

    def label(self):
        return self.evaluate(f"{INDICATOR} ? {INDICATOR}.countText : null")

    def follower(self):
        return self.evaluate(f"{INDICATOR} ? {INDICATOR}.followerPid : 0")

    def picture(self, name, area=None):
        """The screen (or an area x, y, width, height of it) as the shell draws
        it, in the pictures' folder (or the desktop's); gives its path."""
        path = os.path.join(self.pictures or self.scratch, name)
        if area:
            self.call("/org/gnome/Shell/Screenshot", "org.gnome.Shell.Screenshot.ScreenshotArea",
                      *map(str, area), "false", path)
        else:
            self.call("/org/gnome/Shell/Screenshot", "org.gnome.Shell.Screenshot.Screenshot",
                      "false", "false", path)
        require(os.path.getsize(path) > 0, f"the shell draws {name}")
        print(f"picture: {path}", flush=True)
        return path

    def tempelo(self, *arguments):
        """Runs the built tempelo as the shell's Tempelo runs, to its end."""
        done = subprocess.run([self.program, *arguments], env=self.env, capture_output=True,
                              text=True, timeout=STARTUP_SECONDS, stdin=subprocess.DEVNULL)
        return done.returncode, done.stdout.strip(), done.stderr.strip()

    def printed(self):
        status, output, errors = self.tempelo("--print")
        require(status == 0, f"tempelo --print answers: {status} {errors}")
        return output

    def tempelo_processes(self):
        """The shell's children that are a tempelo, zombies too: pid ->
        command line."""
        found = {}
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open(f"/proc/{entry}/stat") as stat:
                    name, rest = stat.read().split("(", 1)[1].rsplit(")", 1)
                with open(f"/proc/{entry}/cmdline", "rb") as cmdline:
                    command = cmdline.read().split(b"\0")
            except OSError:
                continue
            if int(rest.split()[1]) == self.shell.pid and name == "tempelo":
                found[int(entry)] = " ".join(part.decode() for part in command if part)
        return found
