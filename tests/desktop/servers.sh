# Display servers for the desktop tests, each started by the test that needs it and stopped when
# that test's shell exits. Source this file; every server logs into $WORK.

set -euo pipefail
WORK=$(mktemp -d)
SERVER_PIDS=()
stop_servers() {
  local pid
  for pid in "${SERVER_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${SERVER_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$WORK"
}
trap stop_servers EXIT

# An X server on a free display number, which it picks and tells; exports DISPLAY.
start_xvfb() {
  local ready="$WORK/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$ready" >"$WORK/xvfb.log" 2>&1 &
  SERVER_PIDS+=($!)
  local tries=0
  until [ -s "$ready" ]; do
    tries=$((tries + 1))
    [ "$tries" -le 100 ] || { echo "Xvfb did not start:" >&2; cat "$WORK/xvfb.log" >&2; return 1; }
    sleep 0.1
  done
  export DISPLAY=":$(head -n1 "$ready")"
}

# Runs a command in the background as one of the servers, stopped with them.
start_server() {
  "$@" >"$WORK/$(basename "$1").log" 2>&1 &
  SERVER_PIDS+=($!)
}

# A headless Wayland compositor on a socket of its own, in a private runtime folder; exports
# WAYLAND_DISPLAY and XDG_RUNTIME_DIR, and leaves X11 out of reach.
start_weston() {
  export XDG_RUNTIME_DIR="$WORK/runtime"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  weston --backend=headless-backend.so --socket=worldpage-test --width=1280 --height=1024 --idle-time=0 \
    >"$WORK/weston.log" 2>&1 &
  SERVER_PIDS+=($!)
  WESTON_PID=$!
  local tries=0
  until [ -S "$XDG_RUNTIME_DIR/worldpage-test" ]; do
    tries=$((tries + 1))
    [ "$tries" -le 100 ] || { echo "weston did not start:" >&2; cat "$WORK/weston.log" >&2; return 1; }
    sleep 0.1
  done
  export WAYLAND_DISPLAY=worldpage-test
  unset DISPLAY
}
