#!/usr/bin/env bash
# Renders every screen and shared widget built so far, headless, at 1200x800 in English, French
# and Arabic: OUTDIR/<name>-<language>.png. A second argument keeps only names containing it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if (($# < 1)); then
    echo "usage: $0 OUTDIR [name-filter]" >&2
    exit 2
fi
"$root/scripts/build.sh"
QT_QPA_PLATFORM=offscreen "${BUILD_DIR:-$root/build}/tools/screenshots/kelvaro-screenshots" "$@"
