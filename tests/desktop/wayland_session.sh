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

# What the program itself said, among the lines of libwayland's protocol log (WAYLAND_DEBUG): each
# of those begins with its time in brackets, as "[ 1234.567]" (before 1.24) or "[20:40:47.700117]"
# (1.24 on), then perhaps its queue's name in braces, then the message.
program_words() { grep -v -E '^\[ *[0-9:.]+\] +(\{[^}]*\} +)?(-> |discarded )?[A-Za-z_0-9]+(#[0-9]+)?[.@]' "$1" || true; }
sample=$(mktemp)
printf '%s\n' '[1234567.890]  -> wl_display@1.get_registry(new id wl_registry@2)' \
  '[20:40:47.700117] {Default Queue}  -> wl_display#1.get_registry(new id wl_registry#2)' \
  '[20:40:47.700300] {Default Queue} wl_registry#2.global(1, "wl_compositor", 6)' \
  'qt.qpa.wayland: a warning of the program' >"$sample"
[ "$(program_words "$sample")" = 'qt.qpa.wayland: a warning of the program' ] \
  || fail "the protocol log is not told from the program's words: $(program_words "$sample")"
rm -f "$sample"

start_weston
start_program "$program"
log="$WORK/program.log"
check_title_and_app_id
grep -q 'libbradient' "/proc/$program_pid/maps" && fail "Qt's own window frame was loaded"
# The program's frame around the 354 x 326 client area: 4-pixel borders and a title bar.
read -r width height < <(window_size)
[ "$width" = 362 ] && [ "$height" -gt 326 ] || fail "window geometry $width x $height"
other=$(program_words "$log")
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
