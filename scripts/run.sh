#!/usr/bin/env bash
# Builds Kelvaro and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
BUILD_TYPE=${BUILD_TYPE:-Release} "$root/scripts/build.sh"
exec "${BUILD_DIR:-$root/build}/src/kelvaro" "$@"
