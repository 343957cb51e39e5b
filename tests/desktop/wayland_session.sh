#!/usr/bin/env bash
# The program on a Wayland desktop: a headless weston, which leaves window frames to its clients.
# The window gets its title and app id, a frame of the program's own with a close box only (Qt's
# frame, which would offer more, is not loaded), no warnings, status 0 on SIGTERM, and a clean end
# when the compositor goes away. Usage: wayland_session.sh WORLDPAGE_EXECUTABLE
here=$(dirname "$0")
source "$here/servers.sh"
program=$1
status=0
fail() { echo "FAIL: $*"; status=1; }

# Starts the program with its protocol traffic logged, and waits until its window is up.
start_program() {
  WAYLAND_DEBUG=client QT_QPA_PLATFORM=wayland "$program" >"$WORK/program.log" 2>&1 &
  program_pid=$!
  for _ in $(seq 400); do
    grep -q 'set_window_geometry' "$WORK/program.log" && return 0
    sleep 0.05
  done
  fail "no window within 20 seconds"; cat "$WORK/program.log"; exit 1
}

# Waits up to 10 seconds for the program to end; sets code to its exit status, or to "hung".
wait_for_end() {
  for _ in $(seq 200); do
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.05
  done
  if kill -0 "$program_pid" 2>/dev/null; then
    kill -KILL "$program_pid"
    code=hung
    return
  fi
  code=0
  wait "$program_pid" || code=$?
}

start_weston
start_program
log="$WORK/program.log"
grep -qF 'set_title("GDI+  ワールド座標系の座標値に変換")' "$log" || fail "title: $(grep -o 'set_title(.*)' "$log")"
grep -qF 'set_app_id("org.worldpage.Worldpage")' "$log" || fail "app id: $(grep -o 'set_app_id(.*)' "$log")"
grep -q 'libbradient' "/proc/$program_pid/maps" && fail "Qt's own window frame was loaded"
# The program's frame around the 354 x 326 client area: 4-pixel borders and a title bar.
read -r width height < <(grep -o 'set_window_geometry(0, 0, [0-9]*, [0-9]*)' "$log" | tail -n1 | sed 's/.*0, 0, //; s/[,)]//g')
[ "$width" = 362 ] && [ "$height" -gt 326 ] || fail "window geometry $width x $height"
other=$(grep -v -E '^\[ *[0-9.]+\] ' "$log" || true)
[ -z "$other" ] || fail "the program said: $other"
kill -TERM "$program_pid"
wait_for_end
[ "$code" = 0 ] || fail "SIGTERM ended it with $code"

# The compositor going away ends the program, with a status of its own, not a crash or a hang.
start_program
kill -TERM "$WESTON_PID"
wait_for_end
if [ "$code" = hung ] || [ "$code" -ge 128 ]; then fail "without its compositor it ended with $code"; fi

[ "$status" -eq 0 ] && echo "at home on Wayland: title, app id, own frame, clean ends"
exit "$status"
