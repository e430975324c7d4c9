#!/usr/bin/env bash
# Runs every fuzz target of a build for SECONDS on its corpus, JOBS targets at a time.
# Usage: fuzz/run.sh BUILD_DIR SECONDS JOBS
set -euo pipefail
build=$1 seconds=$2 jobs=$3
src=$(cd "$(dirname "$0")" && pwd)

run_one() {
    local f=$1 name
    name=$(basename "$f")
    mkdir -p "$build/corpus/$name"
    local seeds=()
    [ -d "$src/corpus/$name" ] && seeds=("$src/corpus/$name")
    echo "fuzzing $name for ${seconds}s"
    if ! UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "$f" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=0 \
        "$build/corpus/$name" "${seeds[@]}" 2>"$build/$name.log"; then
        echo "$name FAILED:"
        tail -n 40 "$build/$name.log"
        return 1
    fi
}
export -f run_one
export build seconds src

targets=()
for f in "$build"/fuzz/fuzz_*; do [ -x "$f" ] && targets+=("$f"); done
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets in $build/fuzz"; exit 1; }
# xargs ends with 123 when any target failed.
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$1"' _ {}
