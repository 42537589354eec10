#!/usr/bin/env bash
# Builds the program alone (Release, in build-release/) and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export BUILD_TYPE=Release
BUILD_DIR=${BUILD_DIR:-$root/build-release} "$root/scripts/build.sh" kelvaro
exec "${BUILD_DIR:-$root/build-release}/src/kelvaro" "$@"
