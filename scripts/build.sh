#!/usr/bin/env bash
# Configures and builds, after installing what is missing. One build folder per build type, so
# the two README commands never rebuild each other's work: Debug in build/, any other type in
# build-<type>/ (BUILD_DIR overrides). Arguments name the targets to build (default: all).
# KELVARO_WERROR=ON|OFF overrides whether warnings fail the build (on by default in Debug only).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
build_type=${BUILD_TYPE:-Debug}
if [[ $build_type == Debug ]]; then
    default_dir=$root/build
else
    default_dir=$root/build-$(tr '[:upper:]' '[:lower:]' <<<"$build_type")
fi
build_dir=${BUILD_DIR:-$default_dir}
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
options=()
if [[ -n ${KELVARO_WERROR:-} ]]; then
    options+=(-DKELVARO_WERROR="$KELVARO_WERROR")
fi
cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" "${launcher[@]}" \
    "${options[@]}" >/dev/null
targets=()
for t in "$@"; do
    targets+=(--target "$t")
done
cmake --build "$build_dir" --parallel "$(nproc)" "${targets[@]}"
