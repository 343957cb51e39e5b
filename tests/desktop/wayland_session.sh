#!/usr/bin/env bash
# The program on a Wayland desktop: a headless weston, which leaves window frames to its clients.
# The window gets its title and app id, a frame of the program's own with a close box only (Qt's
# frame, which would offer more, is not loaded), no warnings, status 0 on SIGTERM, and a clean end
# when the compositor goes away. In a Wayland session that also has an X server for XWayland, the
# program left to choose for itself takes Wayland. Usage: wayland_session.sh WORLDPAGE_EXECUTABLE
here=$(dirname "$0")
source "$here/servers.sh"
program=$1
status=0
fail() { echo "FAIL: $*"; status=1; }

# Starts the program with its protocol traffic logged, and waits until its window is up. Its end
# is reported as an exit status or a signal, which a shell's $? does not tell apart.
start_program() {
  rm -f "$WORK/outcome" "$WORK/outcome.pid"
  local platform=(env QT_QPA_PLATFORM=wayland)
  [ "${1-wayland}" = choose ] && platform=(env -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE)
  WAYLAND_DEBUG=client "${platform[@]}" /usr/bin/python3 "$here/report_end.py" "$WORK/outcome" "$program" \
    >"$WORK/program.log" 2>&1 &
  reporter_pid=$!
  # For as long as the program runs, never a fixed time: a busy machine only makes it slower.
  until [ -s "$WORK/outcome.pid" ]; do
    kill -0 "$reporter_pid" 2>/dev/null || { fail "the program did not start"; cat "$WORK/program.log"; exit 1; }
    sleep 0.05
  done
  program_pid=$(cat "$WORK/outcome.pid")
  until grep -q 'set_window_geometry' "$WORK/program.log"; do
    kill -0 "$program_pid" 2>/dev/null || { fail "the program ended before its window showed"; cat "$WORK/program.log"; exit 1; }
    sleep 0.05
  done
}

# Waits for the program to end, which it does within a second of a signal on a quiet machine; sets
# code to "exit N", "signal N" or, after a minute, "hung".
wait_for_end() {
  for _ in $(seq 1200); do
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.05
  done
  if kill -0 "$program_pid" 2>/dev/null; then
    kill -KILL "$program_pid"
    code=hung
    return
  fi
  wait "$reporter_pid" || true
  code=$(cat "$WORK/outcome")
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
[ "$code" = "exit 0" ] || fail "SIGTERM ended it with $code"

# The compositor going away ends the program with an exit status (Qt's own: 1 with Qt 6.4, 255
# with Qt 6.8), not a crash or a hang.
start_program
kill -TERM "$WESTON_PID"
wait_for_end
[[ "$code" == exit* ]] || fail "without its compositor it ended with $code"

# DISPLAY set beside WAYLAND_DISPLAY, no platform named: the program's own choice is Wayland.
start_weston
start_xvfb
start_program choose
grep -qF 'set_app_id("org.worldpage.Worldpage")' "$log" || fail "with DISPLAY=$DISPLAY also set, the window did not open on Wayland"
kill -TERM "$program_pid"
wait_for_end
[ "$code" = "exit 0" ] || fail "SIGTERM ended it with $code"

[ "$status" -eq 0 ] && echo "at home on Wayland: title, app id, own frame, clean ends, chosen before XWayland"
exit "$status"
