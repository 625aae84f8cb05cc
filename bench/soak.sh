#!/usr/bin/env bash
# A long run: the built program with a saved Berlin location under a sped-up
# clock (libfaketime), through a simulated week around the spring switch of
# summer time and a second week around the autumn switch. Every couple of
# real seconds the window title and the memory are read and every count is
# checked against the count from Berlin's standard time. bench/README.md
# says more.
#
# Settings, all optional, as environment variables:
#   BUILD_DIR        build folder (build); configured here if it is not yet
#   SPEED            how many times as fast as the real clock (1000)
#   DAYS             simulated days of each run (7.5)
#   SPRING, AUTUMN   local start of each run (2026-03-25 00:00:00,
#                    2026-10-21 00:00:00); an empty one is left out
#   SAMPLE_SECONDS   real seconds between samples (2)
#   KEEP_FILES=1     keep each run's folder with the program's output
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

build_dir=${BUILD_DIR:-build}
speed=${SPEED:-1000}
days=${DAYS:-7.5}
spring=${SPRING-2026-03-25 00:00:00}
autumn=${AUTUMN-2026-10-21 00:00:00}

ensure_packages "${build_packages[@]}" libfaketime xvfb xdotool python3 tzdata
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
    cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build_dir" --target tempelo --parallel "$(nproc)"

status=0
for start in "$spring" "$autumn"; do
    [ -n "$start" ] || continue
    python3 bench/soak.py "$build_dir/app/tempelo" "$start" "$speed" "$days" || status=1
done
exit $status
