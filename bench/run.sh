#!/usr/bin/env bash
# How light Tempelo is to leave running: start-up time, memory, idle CPU and
# wake-ups, measured side by side with the floor (the least Qt Widgets
# program with one window and one label) and with xclock, all on one Xvfb
# server; tempelo's memory on Wayland (weston's headless backend and
# sway's) beside its memory on X; then the cost of one display step under callgrind and
# strace;
# last, the terminal modes (bench/terminal.py): --print from start to exit
# beside --version, `date +%s` and the core floor (the least program on Qt's
# core that writes a count's line), and --follow left idle beside a shell
# loop; a meeting's moment (bench/meeting.py): --at from start to exit
# beside --version, and the wake-ups of --until a minute ahead; and
# tempelo --tray left in a panel's tray with its window hidden
# (bench/tray.py). bench/README.md says what each figure means.
#
#   bench/run.sh            everything (about 37 minutes)
#   bench/run.sh terminal   the terminal modes only (about 11 minutes)
#   bench/run.sh meeting    --at and --until only (about 2 minutes)
#   bench/run.sh tray       the tray item only (about 21 minutes)
#   bench/run.sh topbar     the count in GNOME's top bar only (about 11 minutes;
#                           not part of everything)
#
# Settings, all optional, as environment variables:
#   BUILD_DIR         build folder (build); configured here if it is not yet
#   STARTS            starts of each program for the start-up time (20)
#   COPIES            copies of each program measured idle side by side (STARTS)
#   SETTLE_SECONDS    idle time before memory is read (10)
#   IDLE_SECONDS      idle time over which CPU and wake-ups are counted (60)
#   CALLGRIND_SECONDS how long tempelo runs under callgrind after its map (19)
#   KEEP_FILES=1      keep the working folder (callgrind dumps, strace log)
# and for the terminal modes:
#   TERMINAL_STARTS   starts of each command timed from start to exit (30)
#   FOLLOW_SECONDS    idle time over which --follow and the loop are counted (600)
#   SWITCH_SECONDS    how long --follow runs across a switch of summer time (180; 0: not)
# and for the tray item:
#   TRAY_SECONDS      time over which the hidden window's wake-ups are counted (600)
# and for GNOME's top bar:
#   TOPBAR_SECONDS    time over which the shells' wake-ups are counted (600)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

build_dir=${BUILD_DIR:-build}
starts=${STARTS:-20}
copies=${COPIES:-$starts}
settle_seconds=${SETTLE_SECONDS:-10}
idle_seconds=${IDLE_SECONDS:-60}
callgrind_seconds=${CALLGRIND_SECONDS:-19}
mode=${1:-all}
case $mode in
all | terminal | meeting | tray | topbar) ;;
*)
    echo "usage: bench/run.sh [terminal | meeting | tray | topbar]" >&2
    exit 2
    ;;
esac

# The terminal modes' figures; they need no display.
terminal_figures() {
    STARTS=${TERMINAL_STARTS:-30} python3 bench/terminal.py "$tempelo" "$1" "$core_floor"
}
meeting_figures() {
    STARTS=${TERMINAL_STARTS:-30} python3 bench/meeting.py "$tempelo" "$1" "$core_floor"
    "$(dirname "$tempelo")/../bench/tempelo-bench-meetplan"
}

# The tray item's figures, on the tray test's desktop.
tray_figures() {
    python3 bench/tray.py "$tempelo" "$build_dir/bench/tempelo-bench-icon"
}

# GNOME Shell with the top bar's extension beside two without it
# (bench/topbar.py).
topbar_figures() {
    python3 bench/topbar.py "$tempelo" "$build_dir/topbar/shell-43/tempelo@brennaforge.org" "$1"
}

terminal_packages=(strace time libfaketime python3 tzdata)
tray_packages=(sway waybar trayer xvfb openbox x11-utils x11-apps xdotool dbus libglib2.0-bin
    util-linux python3 tzdata)
if [ "$mode" = tray ]; then
    ensure_packages "${build_packages[@]}" "${tray_packages[@]}"
elif [ "$mode" = topbar ]; then
    ensure_packages "${build_packages[@]}" gnome-shell dbus libglib2.0-bin python3
elif [ "$mode" != all ]; then
    ensure_packages "${build_packages[@]}" "${terminal_packages[@]}"
else
    ensure_packages "${build_packages[@]}" libxcb1-dev xvfb x11-apps valgrind weston qt6-wayland \
        "${terminal_packages[@]}" "${tray_packages[@]}"
fi
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
    cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
if [ "$mode" = tray ]; then
    cmake --build "$build_dir" --target tempelo tempelo-bench-icon --parallel "$(nproc)"
    tempelo=$(realpath "$build_dir")/app/tempelo
    build_dir=$(realpath "$build_dir")
    tray_figures
    exit
fi
if [ "$mode" = topbar ]; then
    cmake --build "$build_dir" --target tempelo tempelo-topbar --parallel "$(nproc)"
    tempelo=$(realpath "$build_dir")/app/tempelo
    build_dir=$(realpath "$build_dir")
    work=$(mktemp -d /tmp/tempelo-bench.XXXXXX)
    trap 'rm -rf "$work"' EXIT
    topbar_figures "$work"
    exit
fi
if [ "$mode" != all ]; then
    cmake --build "$build_dir" --target tempelo tempelo-bench-corefloor tempelo-bench-meetplan \
        --parallel "$(nproc)"
    tempelo=$(realpath "$build_dir")/app/tempelo
    core_floor=$(realpath "$build_dir")/bench/tempelo-bench-corefloor
    work=$(mktemp -d /tmp/tempelo-bench.XXXXXX)
    trap 'rm -rf "$work"' EXIT
    "${mode}_figures" "$work"
    exit
fi
cmake --build "$build_dir" --target bench --parallel "$(nproc)"

build_dir=$(realpath "$build_dir")
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build_dir/CMakeCache.txt")
tempelo=$build_dir/app/tempelo
floor=$build_dir/bench/tempelo-bench-floor
core_floor=$build_dir/bench/tempelo-bench-corefloor
firstmap=$build_dir/bench/tempelo-bench-firstmap
names=(tempelo floor xclock)
# The Meet window's start is timed beside the main window's, not idled.
start_names=(tempelo tempelo-meet floor xclock)

work=$(mktemp -d /tmp/tempelo-bench.XXXXXX)
started=()
xvfb_pid=
compositor_pid=

# Ends, by their ids, the programs this script started and the X server.
end_process() {
    local pid=$1 _
    kill "$pid" 2>/dev/null || return 0
    for _ in $(seq 50); do
        [ -e "/proc/$pid" ] && [ "$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null)" != Z ] ||
            return 0
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
}
clean_up() {
    local pid
    for pid in "${started[@]}"; do
        end_process "$pid"
    done
    [ -n "$xvfb_pid" ] && end_process "$xvfb_pid"
    [ -n "$compositor_pid" ] && end_process "$compositor_pid"
    if [ "${KEEP_FILES:-}" = 1 ]; then
        echo "bench: files kept in $work" >&2
    else
        rm -rf "$work"
    fi
}
trap clean_up EXIT

say() { echo "bench: $*" >&2; }

# A saved location, so that tempelo's start-up creates the hidden setup
# dialog and its first window already shows a count.
mkdir -p "$work/config" "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
printf '[Tempelo]\nland=Europe\ncity=Berlin\nzone=60\n' >"$work/config/Brennaforge.conf"

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || { say "Xvfb did not start"; cat "$work/xvfb.log" >&2; exit 1; }
display=:$(head -n 1 "$work/display")

# Every program runs with the same small environment, so that nothing of the
# caller's desktop (a session bus, a theme, Qt variables) tips the scales.
# "disabled:" keeps libdbus from starting a session bus of its own through
# X11 autolaunch.
run_env=(env -i PATH="$PATH" HOME="$work/home" XDG_CONFIG_HOME="$work/config"
    XDG_RUNTIME_DIR="$work/runtime" DISPLAY="$display" LANG=C.UTF-8 QT_QPA_PLATFORM=xcb
    DBUS_SESSION_BUS_ADDRESS=disabled:)

command_of() {
    case $1 in
    tempelo) command=("$tempelo") ;;
    tempelo-meet)
        command=("$tempelo" --meet --at 2027-03-28@750 --city Berlin --city "New York"
            --city Sydney --city Kyiv)
        ;;
    floor) command=("$floor") ;;
    xclock) command=(xclock -digital -update 3) ;;
    esac
}

# Sums, for one process, the CPU time of all its threads in nanoseconds, the
# context switches of its main thread, those of all its threads, and the
# number of threads.
counters() {
    local pid=$1 task cpu=0 main=0 all=0 threads=0 switches
    for task in /proc/"$pid"/task/*; do
        cpu=$((cpu + $(cut -d' ' -f1 "$task/schedstat")))
        switches=$(awk '/ctxt_switches/ {n += $2} END {print n}' "$task/status")
        all=$((all + switches))
        [ "${task##*/}" = "$pid" ] && main=$switches
        threads=$((threads + 1))
    done
    echo "$cpu $main $all $threads"
}

# Median, minimum and maximum of the numbers in a file, one a line.
stats() {
    sort -g "$1" | awk '{v[NR] = $1}
        END {m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
             print m, v[1], v[NR]}'
}

# --- Start until the first window is mapped, one program at a time. ---
say "start-up: $starts starts of each program, one at a time, after one unmeasured start"
for name in "${start_names[@]}"; do
    command_of "$name"
    "${run_env[@]}" "$firstmap" --log "$work/$name.log" "${command[@]}" >/dev/null
done
for ((i = 1; i <= starts; i++)); do
    for name in "${start_names[@]}"; do
        command_of "$name"
        "${run_env[@]}" "$firstmap" --log "$work/$name.log" "${command[@]}" |
            awk '{print $2}' >>"$work/start.$name"
        sleep 0.1
    done
done

# --- Memory after settling, then CPU and wake-ups while idle, side by side. ---
say "idle: $copies copies of each program, ${settle_seconds} s to settle, ${idle_seconds} s counted"
for ((i = 1; i <= copies; i++)); do
    for name in "${names[@]}"; do
        command_of "$name"
        line=$("${run_env[@]}" "$firstmap" --hold --log "$work/$name.log" "${command[@]}")
        pid=${line%% *}
        started+=("$pid")
        echo "$name $pid" >>"$work/idle"
    done
done
sleep "$settle_seconds"
while read -r name pid; do
    awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" >>"$work/rss.$name"
    awk '/^Pss:/ {print $2}' "/proc/$pid/smaps_rollup" >>"$work/pss.$name"
    awk '/^Private_(Clean|Dirty):/ {n += $2} END {print n}' "/proc/$pid/smaps_rollup" \
        >>"$work/private.$name"
    echo "$name $pid $(counters "$pid")" >>"$work/before"
done <"$work/idle"
sleep "$idle_seconds"
while read -r name pid cpu main all threads; do
    read -r cpu2 main2 all2 threads2 < <(counters "$pid")
    awk -v a="$cpu" -v b="$cpu2" 'BEGIN {print (b - a) / 1e6}' >>"$work/cpu.$name"
    echo $((main2 - main)) >>"$work/wakeups.$name"
    echo $((all2 - all)) >>"$work/wakeups-all.$name"
    echo "$threads2" >>"$work/threads.$name"
done <"$work/before"
for pid in "${started[@]}"; do
    end_process "$pid"
done
started=()

# --- tempelo's memory on Wayland, after settling, beside its memory on X. ---
# weston leaves the title bars to the program, sway draws them itself; both
# on their headless backends, drawing in memory.
start_weston() {
    XDG_RUNTIME_DIR="$work/runtime" weston --backend=headless-backend.so --use-pixman \
        --socket="$socket" --idle-time=0 --width=1280 --height=1024 >"$work/weston.log" 2>&1 &
    compositor_pid=$!
}
start_sway() {
    local command=(sway --config "$work/sway.config")
    printf 'xwayland disable\noutput HEADLESS-1 mode 1280x1024\n' >"$work/sway.config"
    # sway refuses to run as root; in a user namespace of its own it runs as
    # an ordinary user, who is root outside of it.
    [ "$(id -u)" -eq 0 ] && command=(unshare --user --map-user=1000 --map-group=1000 "${command[@]}")
    # sway names its socket itself: the first free one in the runtime folder.
    socket=wayland-1
    env -i PATH="$PATH" HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" \
        WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
        "${command[@]}" >"$work/sway.log" 2>&1 &
    compositor_pid=$!
}
# Copies of tempelo on one compositor: their RSS, and which of them map a
# GL driver.
wayland_figures() {
    local compositor=$1 pid
    socket=tempelo-bench-$compositor-$$
    say "wayland: $copies copies of tempelo on $compositor's headless backend, ${settle_seconds} s to settle"
    "start_$compositor"
    for _ in $(seq 100); do
        [ -S "$work/runtime/$socket" ] && break
        sleep 0.1
    done
    [ -S "$work/runtime/$socket" ] ||
        { say "$compositor did not start"; cat "$work/$compositor.log" >&2; exit 1; }
    wayland_env=(env -i PATH="$PATH" HOME="$work/home" XDG_CONFIG_HOME="$work/config"
        XDG_RUNTIME_DIR="$work/runtime" WAYLAND_DISPLAY="$socket" LANG=C.UTF-8
        QT_QPA_PLATFORM=wayland DBUS_SESSION_BUS_ADDRESS=disabled:)
    for ((i = 1; i <= copies; i++)); do
        "${wayland_env[@]}" "$tempelo" >>"$work/$compositor.tempelo.log" 2>&1 &
        started+=("$!")
    done
    sleep "$settle_seconds"
    : >"$work/gl.$compositor"
    for pid in "${started[@]}"; do
        awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" >>"$work/rss.$compositor"
        # A GL driver mapped for windows drawn in memory is what made the
        # difference; its name says why a figure is high.
        if grep -qE '(EGL_mesa|_dri|LLVM)[^/]*\.so' "/proc/$pid/maps"; then
            echo "$pid" >>"$work/gl.$compositor"
        fi
    done
    for pid in "${started[@]}"; do
        end_process "$pid"
    done
    started=()
    end_process "$compositor_pid"
    compositor_pid=
}
wayland_figures weston
wayland_figures sway

# --- One display step under callgrind: a dump after every call. ---
say "display step: tempelo under callgrind for ${callgrind_seconds} s after its window is mapped"
# valgrind follows tempelo into the window's library when it opens it.
line=$("${run_env[@]}" "$firstmap" --hold --timeout 300 --log "$work/callgrind.log" \
    valgrind --tool=callgrind --compress-strings=no --compress-pos=no \
    --toggle-collect='MainWindow::showCount()' \
    --zero-before='MainWindow::showCount()' --dump-after='MainWindow::showCount()' \
    --callgrind-out-file="$work/callgrind.out.%p" \
    "$tempelo")
pid=${line%% *}
started+=("$pid")
sleep "$callgrind_seconds"
end_process "$pid"
started=()
# Per dump: instructions, calls into the allocator, into the settings store
# and into the C library's file functions, and who called the allocator
# (through a stub, the stub's caller). The first dump is the start-up's
# display step, each later one a tick.
step_figures() {
    awk '
        function base(name) { sub(/\x27[0-9]+$/, "", name); return name }
        /^(summary|totals):/ {total = $2}
        /^fn=/ {caller = base(substr($0, 4))}
        /^cfn=/ {callee = base(substr($0, 5))}
        /^calls=/ {
            split(substr($0, 7), c, " ")
            calls[caller, callee] += c[1]
            callers[callee] = callers[callee] " " caller
            if (callee ~ /^(malloc|calloc|realloc|memalign|posix_memalign|aligned_alloc)$/) {
                alloc += c[1]
                allocating[caller] += c[1]
            }
            if (callee ~ /QSettings|SettingsStore/)
                settings += c[1]
            if (callee ~ /^(__)?(open|openat|fopen|stat|lstat|fstatat|statx|access|faccessat|readlink|opendir)(64)?$/)
                files += c[1]
        }
        END {
            who = ""
            for (name in allocating) {
                shown = name
                if (name ~ /^0x/) {
                    split(callers[name], up, " ")
                    shown = up[1]
                }
                sub(/\(.*/, "", shown)
                who = who (who == "" ? "" : ", ") shown " " allocating[name]
            }
            print total + 0, alloc + 0, settings + 0, files + 0, who
        }' "$1"
}
mapfile -t dumps < <(for dump in "$work/callgrind.out.$pid".*; do
    [ -e "$dump" ] && echo "${dump##*.} $dump"
done | sort -n | cut -d' ' -f2-)
if [ ${#dumps[@]} -lt 2 ]; then
    say "callgrind recorded no tick; see $work/callgrind.log"
    KEEP_FILES=1
    exit 1
fi
read -r startup_step _ < <(step_figures "${dumps[0]}")
# Callgrind counts calls even where it collects nothing, so a tick's call
# counts also hold what ran since the tick before: the start-up's for the
# first tick, the repaint of a new count for the tick after it. Allocations
# are counted from the second tick on, and the cheapest tick is the one
# that stands for a tick keeping its count.
first_tick=1
for dump in "${dumps[@]:1}"; do
    read -r instructions alloc settings files who < <(step_figures "$dump")
    [ "$instructions" -gt 0 ] || continue
    echo "$instructions" >>"$work/step.instructions"
    [ -n "$first_tick" ] && { first_tick=; continue; }
    echo "$instructions $alloc $who" >>"$work/step.alloc"
    echo "$settings" >>"$work/step.settings"
    echo "$files" >>"$work/step.files"
done
ticks=$(wc -l <"$work/step.instructions")

# --- Three ticks under strace: which system calls a tick makes. ---
say "display step: tempelo under strace for three ticks"
line=$("${run_env[@]}" "$firstmap" --hold --log "$work/strace.log" \
    strace -f -qq -o "$work/strace.out" "$tempelo")
read -r strace_pid _ _ tempelo_pid <<<"$line"
started+=("$strace_pid")
sleep 1
mark=$(wc -l <"$work/strace.out")
sleep 9
tail -n +"$((mark + 1))" "$work/strace.out" >"$work/strace.ticks"
end_process "$tempelo_pid"
end_process "$strace_pid"
started=()
tick_syscalls=$(($(wc -l <"$work/strace.ticks") / 3))
file_pattern='^[0-9]+ +(open|openat|openat2|creat|stat|lstat|newfstatat|statx|access|faccessat|faccessat2|readlink|readlinkat|getdents64|inotify_add_watch|mkdir|unlink|rename)\('
file_syscalls=$(grep -cE "$file_pattern" "$work/strace.ticks" || true)
file_examples=$(grep -E "$file_pattern" "$work/strace.ticks" | sed -E 's/^[0-9]+ +//' |
    cut -c1-60 | sort | uniq -c | sort -rn | head -n 3 || true)

# --- The table. ---
row() { # label, file stem, scale divisor, printf format
    local label=$1 stem=$2 divisor=$3 format=$4 name
    printf '%-30s' "$label"
    for name in "${names[@]}"; do
        if [ -s "$work/$stem.$name" ]; then
            read -r median low high < <(stats "$work/$stem.$name")
            printf '%-24s' "$(awk -v m="$median" -v l="$low" -v h="$high" -v d="$divisor" -v f="$format" \
                'BEGIN {printf f " [" f "-" f "]", m / d, l / d, h / d}')"
        else
            printf '%-24s' "-"
        fi
    done
    echo
}
median_of() { stats "$work/$1" | cut -d' ' -f1; }

echo
echo "Tempelo bench: $(nproc) CPUs, build type ${build_type:-none}, Qt $(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null || echo '?')"
echo "figures: median [minimum-maximum]; start-up over $starts starts, idle over $copies copies each"
echo
printf '%-30s%-24s%-24s%-24s\n' "" "${names[@]}"
row "start until mapped (ms)" start 1 "%.1f"
read -r median low high < <(stats "$work/start.tempelo-meet")
printf '%-30s%s\n' "  tempelo --meet, 4 cities" "$median [$low-$high]"
echo
echo "The Meet window's rows renewed after one step, the table's 99 cities listed (offscreen):"
meet_step=$(env -i PATH="$PATH" HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" LANG=C.UTF-8 \
    QT_QPA_PLATFORM=offscreen "$build_dir/bench/tempelo-bench-meetstep" 2>/dev/null)
echo "  ${meet_step//$'\n'/$'\n'  }"
row "RSS after ${settle_seconds} s (MiB)" rss 1024 "%.2f"
row "PSS after ${settle_seconds} s (MiB)" pss 1024 "%.2f"
row "private after ${settle_seconds} s (MiB)" private 1024 "%.2f"
row "CPU over ${idle_seconds} s (ms)" cpu 1 "%.2f"
row "wake-ups, main thread" wakeups 1 "%d"
row "wake-ups, all threads" wakeups-all 1 "%d"
row "threads" threads 1 "%d"
for compositor in weston sway; do
    read -r median low high < <(stats "$work/rss.$compositor")
    printf '%-30s%s\n' "RSS on $compositor after ${settle_seconds} s" \
        "$(awk -v m="$median" -v l="$low" -v h="$high" 'BEGIN {printf "%.2f [%.2f-%.2f]", m / 1024, l / 1024, h / 1024}')"
    printf '%-30s%s\n' "  with a GL driver mapped" "$(wc -l <"$work/gl.$compositor") of $copies"
done
echo
echo "PSS shares every page among the $((copies * 3)) programs running side by side."
echo
echo "One display step of tempelo (callgrind: the start-up's step and $ticks ticks):"
printf '  %-40s%s\n' "instructions, start-up's step" "$startup_step"
read -r median low high < <(stats "$work/step.instructions")
printf '  %-40s%s\n' "instructions per tick" "$median [$low-$high]"
# The cheapest tick is one whose count stays; the dearest, if the count
# moved on during the run, one that shows a new count.
read -r _ step_alloc cheapest_who < <(sort -n "$work/step.alloc" | head -n 1)
read -r dearest dearest_alloc dearest_who < <(sort -n "$work/step.alloc" | tail -n 1)
printf '  %-40s%s\n' "allocations, tick keeping its count" "$step_alloc ($cheapest_who)"
if [ "$dearest" -gt $((2 * low)) ]; then
    printf '  %-40s%s\n' "allocations, tick with a new count" "$dearest_alloc ($dearest_who)"
fi
printf '  %-40s%s\n' "settings store calls per tick" "$(sort -n "$work/step.settings" | tail -n 1)"
printf '  %-40s%s\n' "system calls per tick (strace)" "$tick_syscalls"
printf '  %-40s%s\n' "file system calls in three ticks" "$file_syscalls"
[ -n "$file_examples" ] && echo "      ${file_examples//$'\n'/$'\n'      }"

verdict() { awk -v v="$1" -v t="$2" 'BEGIN {print (v <= t) ? "met" : "missed"}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (b > 0) printf "%.3f", a / b; else print "none"}'; }
echo
echo "tempelo / floor (medians)                value     target    "
start_ratio=$(ratio "$(median_of start.tempelo)" "$(median_of start.floor)")
rss_ratio=$(ratio "$(median_of rss.tempelo)" "$(median_of rss.floor)")
pss_ratio=$(ratio "$(median_of pss.tempelo)" "$(median_of pss.floor)")
private_ratio=$(ratio "$(median_of private.tempelo)" "$(median_of private.floor)")
cpu_ratio=$(ratio "$(median_of cpu.tempelo)" "$(median_of cpu.floor)")
extra_wakeups=$(awk -v a="$(median_of wakeups.tempelo)" -v b="$(median_of wakeups.floor)" \
    'BEGIN {print a - b}')
printf '%-41s%-10s%-10s%s\n' "start until mapped" "$start_ratio" "<= 1.15" "$(verdict "$start_ratio" 1.15)"
meet_ratio=$(ratio "$(median_of start.tempelo-meet)" "$(median_of start.tempelo)")
printf '%-41s%-10s%-10s%s\n' "tempelo --meet / tempelo, start" "$meet_ratio" "<= 1.2" \
    "$(verdict "$meet_ratio" 1.2)"
step_ms=$(sed -n 's/.*median \([0-9.]*\) ms.*/\1/p' <<<"$meet_step")
printf '%-41s%-10s%-10s%s\n' "Meet step, 99 rows (ms)" "$step_ms" "< 16" "$(verdict "$step_ms" 15.999)"
printf '%-41s%-10s%-10s%s\n' "RSS after ${settle_seconds} s" "$rss_ratio" "<= 1.10" "$(verdict "$rss_ratio" 1.10)"
for compositor in weston sway; do
    wayland_ratio=$(ratio "$(median_of "rss.$compositor")" "$(median_of rss.tempelo)")
    printf '%-41s%-10s%-10s%s\n' "RSS on $compositor / on X" "$wayland_ratio" "<= 1.10" \
        "$(verdict "$wayland_ratio" 1.10)"
done
printf '%-41s%-10s%-10s%s\n' "PSS after ${settle_seconds} s" "$pss_ratio" "" ""
printf '%-41s%-10s%-10s%s\n' "private after ${settle_seconds} s" "$private_ratio" "" ""
if [ "$cpu_ratio" = none ]; then
    # Nothing wakes the floor, so no multiple of its CPU time is left over
    # for a clock; say what the ticks cost instead.
    printf '%-41s%-10s%-10s%s\n' "CPU over ${idle_seconds} s" "-" "<= 1.2" \
        "missed: the floor used none; tempelo $(median_of cpu.tempelo) ms"
else
    printf '%-41s%-10s%-10s%s\n' "CPU over ${idle_seconds} s" "$cpu_ratio" "<= 1.2" \
        "$(verdict "$cpu_ratio" 1.2)"
fi
printf '%-41s%-10s%-10s%s\n' "main-thread wake-ups beyond the floor's" "+$extra_wakeups" "<= +21" \
    "$(verdict "$extra_wakeups" 21)"
step_settings=$(sort -n "$work/step.settings" | tail -n 1)
step_verdict=met
[ "$step_settings" -eq 0 ] && [ "$file_syscalls" -eq 0 ] &&
    awk -v a="$step_alloc" 'BEGIN {exit !(a <= 2)}' || step_verdict=missed
printf '%-41s%-10s%-10s%s\n' "one tick: settings, files, allocations" \
    "$step_settings,$((file_syscalls / 3)),$step_alloc" "0,0,2" "$step_verdict"

echo
terminal_figures "$work"
meeting_figures "$work"
echo
tray_figures
