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

# Waits for a condition (a command) for as long as the server last started runs: a busy machine
# only makes it slower. Should the server end first, shows its log and fails.
wait_for_server() {
  local name=$1 log=$2 pid=${SERVER_PIDS[-1]}
  shift 2
  until "$@"; do
    kill -0 "$pid" 2>/dev/null || { echo "$name ended before it was ready:" >&2; cat "$log" >&2; return 1; }
    sleep 0.1
  done
}

# An X server on a free display number, which it picks and tells, with a screen of WIDTHxHEIGHT
# (1280x1024 unless given); exports DISPLAY.
start_xvfb() {
  local ready="$WORK/display"
  Xvfb -displayfd 3 -screen 0 "${1:-1280x1024}x24" -nolisten tcp 3>"$ready" >"$WORK/xvfb.log" 2>&1 &
  SERVER_PIDS+=($!)
  wait_for_server Xvfb "$WORK/xvfb.log" test -s "$ready"
  export DISPLAY=":$(head -n1 "$ready")"
}

# openbox managing the X server, once it is through its start-up: it claims the screen first and
# loads its theme and desktops after, and until then it answers no request. The work area is the
# last thing it sets before it starts serving windows.
start_openbox() {
  start_server openbox
  wait_for_server openbox "$WORK/openbox.log" sh -c "xprop -root _NET_WORKAREA 2>/dev/null | grep -q ' = '"
}

# Runs a command in the background as one of the servers, stopped with them.
start_server() {
  "$@" >"$WORK/$(basename "$1").log" 2>&1 &
  SERVER_PIDS+=($!)
}

# A headless Wayland compositor on a socket of its own, in a private runtime folder; exports
# WAYLAND_DISPLAY and XDG_RUNTIME_DIR, and leaves X11 out of reach.
start_weston() {
  make_runtime_dir
  WESTON_STARTS=$((${WESTON_STARTS:-0} + 1))
  local socket=worldpage-test-$WESTON_STARTS
  weston --backend=headless-backend.so --socket=$socket --width=1280 --height=1024 --idle-time=0 \
    >"$WORK/weston.log" 2>&1 &
  SERVER_PIDS+=($!)
  WESTON_PID=$!
  wait_for_server weston "$WORK/weston.log" test -S "$XDG_RUNTIME_DIR/$socket"
  export WAYLAND_DISPLAY=$socket
  unset DISPLAY
}

# PipeWire with its session manager, which links a screen cast's stream to its reader.
start_pipewire() {
  start_server pipewire
  wait_for_server pipewire "$WORK/pipewire.log" test -S "$XDG_RUNTIME_DIR/pipewire-0"
  start_server wireplumber
}

# GNOME's compositor, headless, on a virtual monitor of WIDTHxHEIGHT whose scale may be any
# fraction mutter offers, without animations; its settings in a key file of the test's own.
# Exports WAYLAND_DISPLAY.
start_mutter() {
  export XDG_CONFIG_HOME="$WORK/config" GSETTINGS_BACKEND=keyfile
  mkdir -p "$XDG_CONFIG_HOME/glib-2.0/settings"
  printf '%s\n' '[org/gnome/mutter]' "experimental-features=['scale-monitor-framebuffer']" \
    '[org/gnome/desktop/interface]' 'enable-animations=false' \
    >"$XDG_CONFIG_HOME/glib-2.0/settings/keyfile"
  local socket=worldpage-mutter
  mutter --headless --wayland --no-x11 --virtual-monitor "$1" --wayland-display "$socket" \
    >"$WORK/mutter.log" 2>&1 &
  SERVER_PIDS+=($!)
  wait_for_server mutter "$WORK/mutter.log" sh -c "gdctl show >/dev/null 2>&1 && test -S '$XDG_RUNTIME_DIR/$socket'"
  export WAYLAND_DISPLAY=$socket
}

# KDE's compositor in a window of the X server of DISPLAY, WIDTHxHEIGHT device pixels, without
# animations, with a configuration folder of its own: KWin keeps the last scale it was given.
# Exports WAYLAND_DISPLAY.
start_kwin() {
  export XDG_CONFIG_HOME="$WORK/config"
  mkdir -p "$XDG_CONFIG_HOME"
  printf '%s\n' '[KDE]' 'AnimationDurationFactor=0' >"$XDG_CONFIG_HOME/kdeglobals"
  local socket=worldpage-kwin
  kwin_wayland --x11-display "$DISPLAY" --socket "$socket" --width "${1%x*}" --height "${1#*x}" \
    --no-lockscreen --no-global-shortcuts >"$WORK/kwin.log" 2>&1 &
  SERVER_PIDS+=($!)
  wait_for_server kwin "$WORK/kwin.log" test -S "$XDG_RUNTIME_DIR/$socket"
  export WAYLAND_DISPLAY=$socket
}

# A private runtime folder for the servers' sockets: the private bus's, where there is one.
make_runtime_dir() {
  [ -n "${WORLDPAGE_PRIVATE_BUS:-}" ] && return
  export XDG_RUNTIME_DIR="$WORK/runtime"
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
}
