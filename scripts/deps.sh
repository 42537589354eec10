#!/usr/bin/env bash
# Installs the Debian packages Kelvaro needs to build, test and run, when any is missing.
# With the argument "package", also the tools that make and check the Debian package.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config clang-format lld
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-charts-dev libqt6opengl6-dev qt6-httpserver-dev qt6-websockets-dev
    qt6-tools-dev qt6-l10n-tools qt6-translations-l10n qt6-qpa-plugins qtkeychain-qt6-dev libgl-dev libxkbcommon-dev
    libsqlite3-dev sqlite3 libzint-dev zbar-tools poppler-utils
    fonts-noto-core fonts-dejavu-core
    dbus dbus-x11 gnome-keyring xvfb
)
if [[ ${1:-} == package ]]; then
    packages+=(dpkg-dev fakeroot file lintian appstream desktop-file-utils librsvg2-bin)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
((${#missing[@]} == 0)) && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
    sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
