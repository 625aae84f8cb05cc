// The count in GNOME Shell's top bar, beside the clock, as the program
// itself writes it: a `tempelo --follow --json` started here and read line
// by line, so that the shell sleeps between two changes of the count and
// no rule of the count lives in this file. The menu's texts come from
// `tempelo --print` and `tempelo --reminders`, run when the menu opens.
//
// This body is shared by both forms of the extension: the build puts the
// imports of GNOME Shell 43 and 44 (imports.gi) or of GNOME Shell 45 and
// later (ES modules) around it, and each form's own entry behind it. It
// names GLib, Gio, GObject, St, Clutter, Main, PanelMenu and PopupMenu,
// which both heads provide.

const PROGRAM = 'tempelo';
const UUID = 'tempelo@brennaforge.org';
// The settings file the program keeps the location and the basis in; a
// change there (Setup's OK, the basis's menu entry) starts the follower
// anew, since a follower keeps the location it started with.
const STORE_NAME = 'Brennaforge.conf';
// What the label says while no follower runs.
const WAITING_TEXT = '@\u2014';
// The menu's line with the count, in the words of the tray's tooltip.
const COUNT_FORMAT = '%b beats in %c, %t';
const INSTALL_TEXT = 'Tempelo is not installed: sudo apt install ./tempelo_@TEMPELO_VERSION@_amd64.deb, ' +
    'or put its build folder on the PATH';
// The wait before a follower that ended is started again doubles each
// time it ends soon after its start, up to the longest; one that ran
// for a while is started again after the first wait.
const FIRST_WAIT_SECONDS = 2;
const LONGEST_WAIT_SECONDS = 64;
const SETTLED_SECONDS = 30;
// A save of the settings file is a few events (the new file, the rename);
// the follower is started anew once they are over.
const STORE_QUIET_MILLISECONDS = 300;
const SIGTERM = 15;
// How the shell knows Tempelo's windows (the menu entry's name), the Meet
// window's title, and the bus name a running `tempelo --tray` holds.
const WINDOW_CLASS = 'org.brennaforge.tempelo';
const MEET_TITLE = 'Meet (Tempelo)';
const TRAY_BUS_NAME = 'org.brennaforge.tempelo';

// The last line a program wrote on its standard error, or ''.
function lastLine(text) {
    const lines = (text || '').split('\n').filter(line => line.trim() !== '');
    return lines.length ? lines[lines.length - 1].trim() : '';
}

// Runs `tempelo ARGUMENTS` to its end and hands its standard output and
// error to done(output, errors), or done(null, why) where it cannot start.
function readProgram(argumentList, cancellable, done) {
    let process;
    try {
        process = Gio.Subprocess.new([PROGRAM, ...argumentList],
            Gio.SubprocessFlags.STDOUT_PIPE | Gio.SubprocessFlags.STDERR_PIPE);
    } catch (error) {
        done(null, error);
        return;
    }
    process.communicate_utf8_async(null, cancellable, (source, result) => {
        try {
            const [, output, errors] = source.communicate_utf8_finish(result);
            done(output || '', errors || '');
        } catch (error) {
            if (!error.matches(Gio.IOErrorEnum, Gio.IOErrorEnum.CANCELLED))
                done(null, error);
        }
    });
}

function isMissingProgram(error) {
    return error instanceof GLib.Error && error.matches(GLib.SpawnError, GLib.SpawnError.NOENT);
}

// One `tempelo --follow --json` and its lines: onLine(object) for each
// line, onEnd(errorLine) once, when the program ended (or could not
// start: onEnd(null, error)). stop() ends it and says nothing.
class CountFollower {
    constructor(onLine, onEnd) {
        this._onLine = onLine;
        this._onEnd = onEnd;
        this._cancellable = new Gio.Cancellable();
        this._process = null;
    }

    start() {
        try {
            this._process = Gio.Subprocess.new([PROGRAM, '--follow', '--json'],
                Gio.SubprocessFlags.STDOUT_PIPE | Gio.SubprocessFlags.STDERR_PIPE);
        } catch (error) {
            this._onEnd(null, error);
            return;
        }
        this._lines = new Gio.DataInputStream({
            base_stream: this._process.get_stdout_pipe(),
            close_base_stream: true,
        });
        this._readLine();
    }

    get pid() {
        return this._process ? Number(this._process.get_identifier()) : 0;
    }

    _readLine() {
        this._lines.read_line_async(GLib.PRIORITY_DEFAULT, this._cancellable, (stream, result) => {
            let line = null;
            try {
                [line] = stream.read_line_finish_utf8(result);
            } catch (error) {
                if (error.matches(Gio.IOErrorEnum, Gio.IOErrorEnum.CANCELLED))
                    return;
            }
            if (line === null) {
                this._ended();
                return;
            }
            this._onLine(line);
            this._readLine();
        });
    }

    // The output closed: the program ended, or is about to. What it said
    // last on its standard error tells the user why.
    _ended() {
        const errors = new Gio.DataInputStream({
            base_stream: this._process.get_stderr_pipe(),
            close_base_stream: true,
        });
        errors.read_bytes_async(8192, GLib.PRIORITY_DEFAULT, this._cancellable, (stream, result) => {
            let text = '';
            try {
                text = new TextDecoder().decode(stream.read_bytes_finish(result).toArray());
            } catch (error) {
                if (error.matches(Gio.IOErrorEnum, Gio.IOErrorEnum.CANCELLED))
                    return;
            }
            this._process = null;
            this._onEnd(lastLine(text));
        });
    }

    stop() {
        this._cancellable.cancel();
        // The follower ends at an end signal, and also when its reader
        // goes; GLib reaps it.
        if (this._process)
            this._process.send_signal(SIGTERM);
        this._process = null;
    }
}

// The label in the top bar and its menu.
const TempeloIndicator = GObject.registerClass(
class TempeloIndicator extends PanelMenu.Button {
    _init() {
        super._init(0.5, 'Tempelo');
        // How often the extension's own code has run since it was
        // enabled, for the benchmark that holds it to the count's changes.
        this.wakeups = 0;
        this.followerPid = 0;
        this._label = new St.Label({
            text: WAITING_TEXT,
            y_align: Clutter.ActorAlign.CENTER,
            style_class: 'tempelo-count',
        });
        this.add_child(this._label);
        this._cancellable = new Gio.Cancellable();

        this._countItem = new PopupMenu.PopupMenuItem('', {reactive: false});
        this.menu.addMenuItem(this._countItem);
        this._problemItem = new PopupMenu.PopupMenuItem('', {reactive: false});
        this._problemItem.visible = false;
        this.menu.addMenuItem(this._problemItem);
        this.menu.addMenuItem(new PopupMenu.PopupSeparatorMenuItem());
        this.menu.addAction('Meet...', () => this._launch(['--meet']));
        this.menu.addAction('Open Tempelo', () => this._openWindow());
        this.menu.addMenuItem(new PopupMenu.PopupSeparatorMenuItem('Reminders'));
        this._reminders = new PopupMenu.PopupMenuSection();
        this.menu.addMenuItem(this._reminders);
        this.menu.connect('open-state-changed', (menu, open) => {
            if (open)
                this._readMenuTexts();
        });

        this._problem = '';
        this._wait = FIRST_WAIT_SECONDS;
        this._restartSource = 0;
        this._storeSource = 0;
        this._watchStore();
        this._startFollower();
    }

    get countText() {
        return this._label.text;
    }

    _startFollower() {
        this._startedAt = GLib.get_monotonic_time();
        const follower = new CountFollower(line => this._showLine(line),
            (errorLine, error) => this._followerEnded(errorLine, error));
        this._follower = follower;
        // One that cannot start has ended already when start() returns.
        follower.start();
        this.followerPid = follower.pid;
    }

    _showLine(line) {
        this.wakeups++;
        let text;
        try {
            text = JSON.parse(line).text;
        } catch (error) {
            text = undefined;
        }
        if (typeof text !== 'string')
            return;
        this._label.text = text;
        this._setProblem('');
    }

    // Shows "@—" and starts a follower again after a wait that grows
    // while followers keep ending soon after their start.
    _followerEnded(errorLine, error) {
        this.wakeups++;
        this.followerPid = 0;
        this._follower = null;
        this._label.text = WAITING_TEXT;
        if (error)
            this._setProblem(isMissingProgram(error) ? INSTALL_TEXT : error.message);
        else
            this._setProblem(errorLine || "Tempelo's count ended; it starts again shortly.");
        const ranSeconds = (GLib.get_monotonic_time() - this._startedAt) / 1e6;
        if (ranSeconds >= SETTLED_SECONDS)
            this._wait = FIRST_WAIT_SECONDS;
        this._scheduleRestart(this._wait);
        this._wait = Math.min(this._wait * 2, LONGEST_WAIT_SECONDS);
    }

    _scheduleRestart(seconds) {
        this._cancelRestart();
        this._restartSource = GLib.timeout_add_seconds(GLib.PRIORITY_DEFAULT, seconds, () => {
            this.wakeups++;
            this._restartSource = 0;
            this._startFollower();
            return GLib.SOURCE_REMOVE;
        });
    }

    _cancelRestart() {
        if (this._restartSource)
            GLib.source_remove(this._restartSource);
        this._restartSource = 0;
    }

    // A new location or basis saved: a follower for it, at once.
    _restartFollower() {
        this._cancelRestart();
        if (this._follower)
            this._follower.stop();
        this._wait = FIRST_WAIT_SECONDS;
        this._startFollower();
    }

    _watchStore() {
        const folder = GLib.getenv('XDG_CONFIG_HOME') || GLib.build_filenamev([GLib.get_home_dir(), '.config']);
        const store = Gio.File.new_for_path(GLib.build_filenamev([folder, STORE_NAME]));
        try {
            this._storeMonitor = store.monitor_file(Gio.FileMonitorFlags.WATCH_MOVES, null);
        } catch (error) {
            this._storeMonitor = null;
            return;
        }
        this._storeMonitor.connect('changed', () => {
            this.wakeups++;
            if (this._storeSource)
                GLib.source_remove(this._storeSource);
            this._storeSource = GLib.timeout_add(GLib.PRIORITY_DEFAULT, STORE_QUIET_MILLISECONDS, () => {
                this.wakeups++;
                this._storeSource = 0;
                this._restartFollower();
                return GLib.SOURCE_REMOVE;
            });
        });
    }

    _setProblem(text) {
        this._problem = text;
        this._problemItem.label.text = text;
        this._problemItem.visible = text !== '';
    }

    // The count's line and the pending reminders, as the program writes
    // them now. A follower that is waiting to start again starts now: the
    // user is looking.
    _readMenuTexts() {
        this.wakeups++;
        if (!this._follower)
            this._restartFollower();
        this._countItem.label.text = this._label.text;
        readProgram(['--print', '--format', COUNT_FORMAT], this._cancellable, (output, errors) => {
            this.wakeups++;
            if (output !== null && output.trim() !== '')
                this._countItem.label.text = output.trim();
            else if (output === null && isMissingProgram(errors))
                this._setProblem(INSTALL_TEXT);
            else if (output !== null)
                this._countItem.label.text = lastLine(errors) || WAITING_TEXT;
        });
        readProgram(['--reminders'], this._cancellable, (output, errors) => {
            this.wakeups++;
            this._showReminders(output === null ? null : output.split('\n').filter(line => line !== ''),
                output === null ? '' : lastLine(errors));
        });
    }

    // Each reminder as "Sun 23:36  @941.67  Standup": the moment in this
    // computer's time, the count the program gives it, and its text.
    _showReminders(lines, errorLine) {
        this._reminders.removeAll();
        if (lines === null || (lines.length === 0 && errorLine)) {
            this._reminders.addMenuItem(new PopupMenu.PopupMenuItem(errorLine || WAITING_TEXT, {reactive: false}));
            return;
        }
        if (lines.length === 0) {
            this._reminders.addMenuItem(new PopupMenu.PopupMenuItem('No reminders', {reactive: false}));
            return;
        }
        for (const line of lines) {
            const [moment, count, ...words] = line.split('\t');
            const at = GLib.DateTime.new_from_iso8601(moment, null);
            const when = at ? at.to_local().format('%a %H:%M') : moment;
            this._reminders.addMenuItem(new PopupMenu.PopupMenuItem(`${when}  @${count}  ${words.join('\t')}`,
                {reactive: false}));
        }
    }

    // Brings Tempelo's window to the front: the one on the screen, as the
    // shell brings any window forward; a hidden one of `tempelo --tray`
    // through a second start, which asks it to show its window; otherwise
    // a new Tempelo.
    _openWindow() {
        this.wakeups++;
        const shown = this._shownWindow();
        if (shown) {
            Main.activateWindow(shown);
            return;
        }
        Gio.DBus.session.call('org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus',
            'NameHasOwner', new GLib.Variant('(s)', [TRAY_BUS_NAME]), new GLib.VariantType('(b)'),
            Gio.DBusCallFlags.NONE, -1, this._cancellable, (bus, result) => {
                this.wakeups++;
                let trayRuns = false;
                try {
                    [trayRuns] = bus.call_finish(result).deepUnpack();
                } catch (error) {
                    if (error.matches(Gio.IOErrorEnum, Gio.IOErrorEnum.CANCELLED))
                        return;
                }
                this._launch(trayRuns ? ['--tray'] : []);
            });
    }

    // A main window of a running Tempelo: not a Meet window, nor one that
    // belongs to another (Setup).
    _shownWindow() {
        const windows = global.display.list_all_windows().filter(window =>
            window.get_wm_class() === WINDOW_CLASS && !window.get_transient_for() &&
            window.get_title() !== MEET_TITLE);
        return windows.length ? windows[0] : null;
    }

    // Starts the program as the desktop starts it from its menu, with a
    // token that lets its window come to the front; a Tempelo that runs
    // already brings its window forward and the new start ends.
    _launch(argumentList) {
        this.wakeups++;
        const commandLine = [PROGRAM, ...argumentList].join(' ');
        try {
            const app = Gio.AppInfo.create_from_commandline(commandLine, 'Tempelo',
                Gio.AppInfoCreateFlags.SUPPORTS_STARTUP_NOTIFICATION);
            app.launch([], global.create_app_launch_context(0, -1));
        } catch (error) {
            this._setProblem(isMissingProgram(error) ? INSTALL_TEXT : error.message);
        }
    }

    destroy() {
        this._cancellable.cancel();
        this._cancelRestart();
        if (this._storeSource)
            GLib.source_remove(this._storeSource);
        this._storeSource = 0;
        if (this._storeMonitor)
            this._storeMonitor.cancel();
        if (this._follower)
            this._follower.stop();
        this._follower = null;
        super.destroy();
    }
});

// What both forms' entries do: the label beside the clock while the
// extension is enabled, and nothing of it left when it is disabled.
class TempeloTopBar {
    enable() {
        this._indicator = new TempeloIndicator();
        Main.panel.addToStatusArea(UUID, this._indicator, 1, 'center');
    }

    disable() {
        this._indicator.destroy();
        this._indicator = null;
    }
}
