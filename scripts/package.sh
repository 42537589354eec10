#!/usr/bin/env bash
# Builds the Debian package kelvaro_<version>_amd64.deb from a Release build (build-release/,
# BUILD_DIR overrides) and checks it: lintian, appstreamcli and desktop-file-validate.
#
# --install-test also installs the package with apt-get, starts `kelvaro` headless on a fresh
# profile, purges the package and checks that the user's data folder is left as it was. It
# changes the system (the package ends up removed): CI runs it; run it on a machine of your own
# only if that is what you want.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
install_test=false
case ${1:-} in
--install-test) install_test=true ;;
"") ;;
*)
    echo "usage: $0 [--install-test]" >&2
    exit 2
    ;;
esac

"$root/scripts/deps.sh" package
build_dir=$(realpath -m "${BUILD_DIR:-$root/build-release}")
# The changelog's date is the last commit's, so the same sources give the same package.
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct 2>/dev/null || date +%s)}
export SOURCE_DATE_EPOCH
BUILD_TYPE=Release BUILD_DIR=$build_dir "$root/scripts/build.sh" kelvaro kelvaro_package_docs
rm -f "$build_dir"/kelvaro_*.deb
(cd "$build_dir" && cpack -G DEB >/dev/null)
debs=("$build_dir"/kelvaro_*_amd64.deb)
deb=${debs[0]}
echo "Built $deb"

# --- What the package holds ------------------------------------------------------------------
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
dpkg-deb -x "$deb" "$tree"
for f in usr/bin/kelvaro usr/share/applications/com.ostrevo.kelvaro.desktop \
    usr/share/metainfo/com.ostrevo.kelvaro.metainfo.xml \
    usr/share/icons/hicolor/scalable/apps/com.ostrevo.kelvaro.svg \
    usr/share/icons/hicolor/256x256/apps/com.ostrevo.kelvaro.png \
    usr/share/doc/kelvaro/copyright usr/share/man/man1/kelvaro.1.gz; do
    if [[ ! -f $tree/$f ]]; then
        echo "The package lacks /$f" >&2
        exit 1
    fi
done
depends=$(dpkg-deb --field "$deb" Depends)
if [[ $depends != *libqt6widgets6* ]]; then
    echo "The package's dependencies were not computed from the binary: $depends" >&2
    exit 1
fi

# --- Debian's policy checks --------------------------------------------------------------------
# Errors and warnings fail the package; none is left to explain. Information tags are shown
# but accepted; the one a Release build may show:
#   binary-has-unneeded-section .comment: CPack strips debugging symbols but keeps the
#     compiler's version note (a few hundred bytes).
# The project's licence is not stated yet: usr/share/doc/kelvaro/copyright is a placeholder in
# the machine-readable format, which lintian accepts; it must be replaced before distribution.
lintian --fail-on error,warning --info "$deb"

# --- Desktop integration -------------------------------------------------------------------------
# --no-net: the build machine may have no internet access, and the screenshots are published
# with the release (KELVARO_SCREENSHOTS_URL), after the package is built.
appstreamcli validate --no-net "$tree/usr/share/metainfo/com.ostrevo.kelvaro.metainfo.xml"
appstreamcli validate-tree --no-net "$tree"
desktop-file-validate "$tree/usr/share/applications/com.ostrevo.kelvaro.desktop"
echo "Package checks passed"

$install_test || exit 0

# --- Install, start, remove ----------------------------------------------------------------------
sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
    sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get install -y -q "$deb" >/dev/null
# A fresh profile in a temporary folder: the test never sees a real user's data, and with no
# account yet the program opens on its first-run setup.
profile=$(mktemp -d)
trap 'rm -rf "$tree" "$profile"' EXIT
run_log=$profile/kelvaro.log
status=0
env HOME="$profile" XDG_DATA_HOME="$profile/.local/share" XDG_CONFIG_HOME="$profile/.config" \
    XDG_CACHE_HOME="$profile/.cache" QT_QPA_PLATFORM=offscreen \
    timeout 20 kelvaro >"$run_log" 2>&1 || status=$?
# 124: still running when the timeout stopped it, the expected outcome for a window program.
# The access gate logs what it found: no account yet, so it shows the first-run setup.
if ((status != 124)) || ! grep -q "Local database initialized" "$run_log" ||
    ! grep -q "Has users: false" "$run_log" || grep -q "Error checking setup status" "$run_log"; then
    echo "kelvaro did not start (status $status):" >&2
    cat "$run_log" >&2
    exit 1
fi
data=$profile/.local/share/ostrevo/kelvaro
if [[ ! -f $data/kelvaro-local-db/database/db ]]; then
    echo "kelvaro started without creating its database in $data" >&2
    exit 1
fi
before=$(cd "$data" && find . -type f -print0 | sort -z | xargs -0 sha256sum)
"${sudo_cmd[@]}" apt-get purge -y -q kelvaro >/dev/null
if command -v kelvaro >/dev/null; then
    echo "kelvaro is still installed after the purge" >&2
    exit 1
fi
after=$(cd "$data" && find . -type f -print0 | sort -z | xargs -0 sha256sum)
if [[ $before != "$after" ]]; then
    echo "Removing the package changed the user's data folder" >&2
    exit 1
fi
echo "Install test passed: installed, started to first-run setup, purged, data kept"
