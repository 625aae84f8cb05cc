#!/usr/bin/env bash
# Builds the fuzz targets with clang into build-fuzz and runs each of them
# for a while, starting from the seed corpus in fuzz/corpus/:
#   fuzz/run.sh [SECONDS]      (20 seconds a target unless given)
# Prints how many inputs each target ran. The inputs a run finds go to
# build-fuzz/corpus/, never into the repository; an input that breaks a
# target is kept as build-fuzz/findings/TARGET-crash-... and the run fails.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

seconds=${1:-20}
folder=build-fuzz
targets=(fuzz_readnumber fuzz_beatcount fuzz_conversions)

ensure_packages "${build_packages[@]}" clang libclang-rt-14-dev
if [ ! -f "$folder/CMakeCache.txt" ]; then
    cmake -S . -B "$folder" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
        -DTEMPELO_FUZZ=ON -DBUILD_TESTING=OFF
fi
cmake --build "$folder" --parallel "$(nproc)" --target tempelo-fuzz

# The targets read numbers with the locale's decimal separator; a fixed
# locale makes every finding repeatable.
export LC_ALL=C
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

mkdir -p "$folder/findings"
failed=0
for target in "${targets[@]}"; do
    name=${target#fuzz_}
    work="$folder/corpus/$name"
    mkdir -p "$work"
    log="$folder/$target.log"
    if "$folder/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$folder/findings/$target-" "$work" "fuzz/corpus/$name" >"$log" 2>&1; then
        result=ok
    else
        result=FAILED
        failed=1
        tail -n 40 "$log" >&2
    fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    echo "$target: ${runs:-?} executions in $seconds s, $result"
done
exit "$failed"
