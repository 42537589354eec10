#!/usr/bin/env bash
# Renders the application icon (shell/resources/logo.svg) at every hicolor size the package
# installs. The PNG files are committed: run this again whenever the logo changes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh" package
for size in 16 22 24 32 48 64 128 256 512; do
    rsvg-convert --width "$size" --height "$size" "$root/shell/resources/logo.svg" \
        --output "$root/shell/resources/icons/${size}x${size}.png"
done
