#!/usr/bin/env bash
# The program on a Wayland desktop: a headless weston, which leaves window frames to its clients.
# The window gets its title and app id, a frame of the program's own with a close box only (Qt's
# frame, which would offer more, is not loaded), no warnings, status 0 on SIGTERM, and a clean end
# when the compositor goes away. In a Wayland session that also has an X server for XWayland, the
# program left to choose for itself takes Wayland. Usage: wayland_session.sh WORLDPAGE_EXECUTABLE
here=$(dirname "$0")
source "$here/servers.sh"
source "$here/program_run.sh"
program=$1
status=0
fail() { echo "FAIL: $*"; status=1; }

start_weston
start_program "$program"
log="$WORK/program.log"
check_title_and_app_id
grep -q 'libbradient' "/proc/$program_pid/maps" && fail "Qt's own window frame was loaded"
# The program's frame around the 354 x 326 client area: 4-pixel borders and a title bar.
read -r width height < <(window_size)
[ "$width" = 362 ] && [ "$height" -gt 326 ] || fail "window geometry $width x $height"
other=$(grep -v -E '^\[ *[0-9.]+\] ' "$log" || true)
[ -z "$other" ] || fail "the program said: $other"
end_program

# The compositor going away ends the program with an exit status (Qt's own: 1 with Qt 6.4, 255
# with Qt 6.8), not a crash or a hang.
start_program "$program"
kill -TERM "$WESTON_PID"
wait_for_end
[[ "$code" == exit* ]] || fail "without its compositor it ended with $code"

# DISPLAY set beside WAYLAND_DISPLAY, no platform named: the program's own choice is Wayland.
start_weston
start_xvfb
start_program "$program" choose
grep -qF 'set_app_id("org.worldpage.Worldpage")' "$log" || fail "with DISPLAY=$DISPLAY also set, the window did not open on Wayland"
end_program

[ "$status" -eq 0 ] && echo "at home on Wayland: title, app id, own frame, clean ends, chosen before XWayland"
exit "$status"
