#!/usr/bin/env bash
# Runs the start-up benchmark on a real display: its own Xvfb with openbox managing it.
# Usage: bench/startup.sh [BUILD_DIR] [benchmark options]
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tests/desktop/servers.sh"
build=${1:-$here/../build}
shift || true
start_xvfb
start_openbox
QT_QPA_PLATFORM=xcb "$build/bench/bench_startup" "$@"
