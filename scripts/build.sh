#!/usr/bin/env bash
# Configures and builds into build/ (BUILD_DIR overrides), after installing what is missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
build_dir=${BUILD_DIR:-$root/build}
build_type=${BUILD_TYPE:-Debug}
cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)"
