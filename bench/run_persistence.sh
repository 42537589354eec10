#!/usr/bin/env bash
# Runs the persistence benchmark at each size, one process per size.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
BUILD_TYPE=${BUILD_TYPE:-Release} BUILD_DIR=${BUILD_DIR:-$root/build-release} "$root/scripts/build.sh" >/dev/null
for size in ${SIZES:-10 50 200}; do
    "${BUILD_DIR:-$root/build-release}/bench/kelvaro_bench_persistence" "$size" "${SAVES:-30}"
done
