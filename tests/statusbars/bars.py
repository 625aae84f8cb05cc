"""The real status bars the tests run, each on a desktop of its own: waybar
on sway's headless backend, polybar on Xvfb with openbox.

Each desktop shows two bars of the same look, one at the top of the screen
and one at the bottom, each with one module at its left end: at the top the
program's own, at the bottom a reference module that works the count out
apart from the program. The module's box has a colour of its own; the test
finds the two boxes in a screenshot and compares them pixel for pixel, which
holds only where both bars draw the same text.
"""

import json
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from desktop import Desktop, Failure, X11Desktop, start_sway  # noqa: E402
from pictures import grab_root, read_ppm  # noqa: E402

# The colour of a module's box, found nowhere else on the screen.
BOX = (0x20, 0x40, 0x80)
BOX_COLOUR = "#%02x%02x%02x" % BOX
BAR_HEIGHT = 30
# A font that Debian's fonts-dejavu-core brings, named so that both bars
# draw with the same one whatever else the machine has installed.
FONT = "DejaVu Sans Mono"
FONT_PIXELS = 20


class StatusBarDesktop(Desktop):
    """What both desktops have: the two bars and a screenshot of them."""

    def start_bars(self, program_line, reference_line):
        """Starts the two bars, the modules running the shell command lines
        given; self.bars holds the processes of the bars."""
        raise NotImplementedError

    def screenshot(self):
        """The whole screen as a Picture."""
        raise NotImplementedError

    def boxes(self, picture):
        """The program's module's box and the reference's, each None where
        it is not on the screen."""
        return (picture.box(BOX, 0, BAR_HEIGHT),
                picture.box(BOX, picture.height - BAR_HEIGHT, picture.height))


class SwayDesktop(StatusBarDesktop):
    """sway on its headless backend, drawing in memory (pixman), with no
    input devices and no X server for X programs."""

    TOOLS = {"sway": "sway", "grim": "grim", "unshare": "util-linux"}
    WIDTH, HEIGHT = 640, 160

    def start_display(self):
        start_sway(self, self.WIDTH, self.HEIGHT, "#000000")

    def banner(self):
        return f"sway (headless) {self.WIDTH}x{self.HEIGHT}"

    def screenshot(self):
        shot = subprocess.run(["grim", "-t", "ppm", "-"], env=self.env, capture_output=True,
                              timeout=30)
        if shot.returncode != 0:
            raise Failure(f"grim failed: {shot.stderr.decode().strip()}")
        return read_ppm(shot.stdout)


class WaybarDesktop(SwayDesktop):
    TOOLS = {"waybar": "waybar"}
    name = "waybar"
    box_means = "the box drawn for the class the program's lines give"

    def start_bars(self, program_line, reference_line):
        folder = os.path.join(self.config, "waybar")
        os.makedirs(folder)

        def bar(position, module, line):
            return {"position": position, "height": BAR_HEIGHT, "modules-left": [module],
                    module: {"exec": line, "return-type": "json"}}
        config = os.path.join(folder, "config")
        with open(config, "w") as file:
            json.dump([bar("top", "custom/tempelo", program_line),
                       bar("bottom", "custom/reference", reference_line)], file, indent=2)
        # The box is drawn only for a module of the class the program gives
        # its lines, so a box at the top says that the class came through.
        style = os.path.join(folder, "style.css")
        with open(style, "w") as file:
            file.write(
                f'* {{ font-family: "{FONT}"; font-size: {FONT_PIXELS}px; border: none;'
                " border-radius: 0; min-height: 0; }\n"
                "window#waybar { background: #000000; color: #ffffff; }\n"
                "#custom-tempelo.tempelo, #custom-reference.tempelo {"
                f" background: {BOX_COLOUR}; color: #ffffff; padding: 0 8px; }}\n")
        self.bars = [self.start(["waybar", "--config", config, "--style", style])]


class PolybarDesktop(X11Desktop, StatusBarDesktop):
    """Xvfb with openbox."""

    TOOLS = {"polybar": "polybar"}
    name = "polybar"
    box_means = "the module's box"

    def start_bars(self, program_line, reference_line):
        folder = os.path.join(self.config, "polybar")
        os.makedirs(folder)
        config = os.path.join(folder, "config.ini")
        with open(config, "w") as file:
            file.write(
                "[bar/tempelo]\n"
                f"height = {BAR_HEIGHT}\n"
                "bottom = false\n"
                "override-redirect = true\n"
                "background = #000000\n"
                "foreground = #ffffff\n"
                f"font-0 = {FONT}:pixelsize={FONT_PIXELS};4\n"
                "modules-left = tempelo\n"
                "\n"
                "[bar/reference]\n"
                "inherit = bar/tempelo\n"
                "bottom = true\n"
                "modules-left = reference\n"
                "\n"
                "[module/tempelo]\n"
                "type = custom/script\n"
                f"exec = {program_line}\n"
                "tail = true\n"
                f"format-background = {BOX_COLOUR}\n"
                "format-padding = 1\n"
                "\n"
                "[module/reference]\n"
                "inherit = module/tempelo\n"
                f"exec = {reference_line}\n")
        self.bars = [self.start(["polybar", f"--config={config}", bar])
                     for bar in ("tempelo", "reference")]

    def screenshot(self):
        return grab_root(self.display)


DESKTOPS = {"waybar": WaybarDesktop, "polybar": PolybarDesktop}
