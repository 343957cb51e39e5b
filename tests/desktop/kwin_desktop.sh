#!/usr/bin/env bash
# The program on KDE's compositor: KWin in a window of an X server, its output 1680 x 1050 device
# pixels, its scale set with kscreen-doctor. KWin offers server-side decorations; the window takes
# none and draws its own frame, with a close box only. At each scale, once the program has submitted
# the buffer the fractional-scale protocol asks for (round(size * scale) device pixels each way), a
# table of control states is set, and each time every device pixel of the view on KWin's composed
# output, read from the X server, is checked against the pixel rule. Where KWin resamples the window
# (a fractional scale that leaves its size a fraction of a device pixel), that is said instead. Then
# the frame's close box ends the program with status 0. The window tells KWin its title and app id.
# Usage: kwin_desktop.sh WORLDPAGE_EXECUTABLE SCREEN_RULE
here=$(dirname "$0")
source "$here/private_bus.sh"
source "$here/servers.sh"
source "$here/solid_program.sh"
source "$here/program_run.sh"
checker=$2
status=0
fail() { echo "FAIL: $*"; status=1; }

kwin_major=$( (kwin_wayland --version 2>/dev/null || true) | sed -n 's/^kwin \([0-9]*\)\..*/\1/p')
if [ "${kwin_major:-0}" -lt 6 ]; then
  echo "SKIP: no KWin 6, which sets a scale with kscreen-doctor (Debian 13 or later: ./test.sh --compositors brings it)"
  exit 77
fi
make_runtime_dir
make_solid_program "$1"
start_xvfb 1680x1050
start_kwin 1680x1050
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0
log="$WORK/program.log"
for scale in 1 1.25 1.5 1.75 2; do
  QT_QPA_PLATFORM=wayland kscreen-doctor "output.1.scale.$scale" >/dev/null 2>&1 || fail "kscreen-doctor did not set $scale"
  start_program "$PROGRAM"
  check_title_and_app_id
  grep -q 'zxdg_toplevel_decoration_v1' "$log" && fail "at $scale the window took KWin's decoration"
  # The window's buffer at this scale, shown at its logical size.
  wait_for_scaled_buffer "$scale"
  if [ "$scale" != 1 ] && [ "$scale" != 2 ]; then
    grep -q "set_destination($width, $height)" "$log" || fail "at $scale the viewport is not the window's $width x $height"
  fi
  options=(--buffer "$buffer_width,$buffer_height")
  # KWin draws a window whose size at a fractional scale is not a whole number of device pixels
  # at that number rounded down, dropping a row or column of its buffer: said, not failed.
  [ "$scale" = 1 ] || [ "$scale" = 2 ] || options+=(--known-resampling)
  [ "$scale" = 2 ] && options+=(--close)
  check_view_on_screen x11 "$scale" "$checker" "${options[@]}"
  if [ "$scale" = 2 ]; then end_program closed; else end_program; fi
done
[ "$status" -eq 0 ] && echo "on KWin, in a frame of its own: exact wherever KWin shows the window unscaled; its close box ends it"
exit "$status"
