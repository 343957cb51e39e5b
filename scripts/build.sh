#!/usr/bin/env bash
# Configures and builds worldpage into BUILD_DIR (default: build), in BUILD_TYPE (default: the
# project's own, which the README's install uses too). Under CI any compiler warning fails the
# build. Extra arguments go to CMake.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
cmake -S . -B "$build_dir" ${BUILD_TYPE:+-DCMAKE_BUILD_TYPE="$BUILD_TYPE"} \
  -DWORLDPAGE_WARNINGS_AS_ERRORS="${CI:+ON}" "$@" >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)"
