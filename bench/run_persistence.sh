#!/usr/bin/env bash
# Runs the persistence benchmark at each size, one process per size, built in Release.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-$root/build-release}
BUILD_TYPE=Release BUILD_DIR=$build_dir "$root/scripts/build.sh" kelvaro_bench_persistence >/dev/null
for size in ${SIZES:-10 50 200}; do
    "$build_dir/bench/kelvaro_bench_persistence" "$size" "${SAVES:-30}"
done
