#!/usr/bin/env bash
# Runs the start-up benchmark on a real display: its own Xvfb with openbox managing it.
# Usage: bench/startup.sh [BUILD_DIR] [benchmark options]
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tests/desktop/servers.sh"
build=${1:-$here/../build}
shift || true
start_xvfb
start_server openbox
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
QT_QPA_PLATFORM=xcb "$build/bench/bench_startup" "$@"
