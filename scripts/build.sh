#!/usr/bin/env bash
# Configures and builds, after installing what is missing. One build folder per build type, so
# the two README commands never rebuild each other's work: Debug in build/, any other type in
# build-<type>/ (BUILD_DIR overrides). Arguments name the targets to build (default: all).
# The build types are the presets of CMakePresets.json: Debug is "dev" (warnings fail the
# build), Release "release", RelWithDebInfo "relwithdebinfo". KELVARO_WERROR=ON|OFF overrides
# whether warnings fail the build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
build_type=${BUILD_TYPE:-Debug}
if [[ $build_type == Debug ]]; then
    default_dir=$root/build
    preset=dev
else
    default_dir=$root/build-$(tr '[:upper:]' '[:lower:]' <<<"$build_type")
    preset=$(tr '[:upper:]' '[:lower:]' <<<"$build_type")
fi
build_dir=$(realpath -m "${BUILD_DIR:-$default_dir}")
options=()
if command -v ccache >/dev/null; then
    # Precompiled headers are cached only with these relaxed checks (a header's time stamps
    # and the macros it defines); the launcher carries them so any later cmake --build has them.
    sloppiness=pch_defines,time_macros,include_file_mtime,include_file_ctime
    options+=("-DCMAKE_CXX_COMPILER_LAUNCHER=env;CCACHE_SLOPPINESS=$sloppiness;ccache")
fi
if [[ -n ${KELVARO_WERROR:-} ]]; then
    options+=(-DKELVARO_WERROR="$KELVARO_WERROR")
fi
if cmake --list-presets=configure -S "$root" 2>/dev/null | grep -q "\"$preset\""; then
    (cd "$root" && cmake --preset "$preset" -B "$build_dir" "${options[@]}" >/dev/null)
else
    # A build type without a preset (MinSizeRel): configured the same way by hand.
    cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" "${options[@]}" \
        >/dev/null
fi
targets=()
for t in "$@"; do
    targets+=(--target "$t")
done
cmake --build "$build_dir" --parallel "$(nproc)" "${targets[@]}"
