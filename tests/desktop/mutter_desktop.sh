#!/usr/bin/env bash
# The program on GNOME's compositor: mutter, headless, on a 1680 x 1050 virtual monitor, which every
# scale it is given divides (on one that a scale does not divide, mutter takes a scale near it and
# resamples every window). At each scale a table of control states is set, and each time every
# device pixel of the view on mutter's composed screen is checked against the pixel rule. Then the
# frame's close box ends the program with status 0. The window tells mutter its title and app id.
# Usage: mutter_desktop.sh WORLDPAGE_EXECUTABLE SCREEN_RULE
here=$(dirname "$0")
source "$here/private_bus.sh"
source "$here/servers.sh"
source "$here/solid_program.sh"
source "$here/program_run.sh"
checker=$2
status=0
fail() { echo "FAIL: $*"; status=1; }

if ! command -v gdctl >/dev/null; then
  echo "SKIP: no mutter with gdctl, which sets a monitor's scale (mutter 48, Debian 13 or later: ./test.sh --compositors brings it)"
  exit 77
fi
make_runtime_dir
make_solid_program "$1"
start_pipewire
start_mutter 1680x1050
export QT_QPA_PLATFORM=wayland QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0
for scale in 1 1.25 1.5 1.75 2; do
  gdctl set --logical-monitor --primary --monitor Meta-0 --scale "$scale" >/dev/null
  start_program "$PROGRAM"
  check_title_and_app_id
  wait_for_scaled_buffer "$scale"
  options=(--buffer "$buffer_width,$buffer_height")
  [ "$scale" = 2 ] && options+=(--close)
  check_view_on_screen mutter "$scale" "$checker" "${options[@]}"
  if [ "$scale" = 2 ]; then end_program closed; else end_program; fi
done
[ "$status" -eq 0 ] && echo "exact on mutter at 1, 1.25, 1.5, 1.75 and 2; its close box ends it"
exit "$status"
