#!/usr/bin/env bash
# Under a real X server with a window manager (openbox), the window first appears centred on the
# screen by its outer size, title bar and borders included, and stays there: no jump once the
# frame is known. Usage: centred_by_frame.sh WORLDPAGE_EXECUTABLE
here=$(dirname "$0")
source "$here/servers.sh"
program=$1

start_xvfb
start_openbox
QT_QPA_PLATFORM=xcb start_server "$program"
program_pid=${SERVER_PIDS[-1]}

# For as long as the program runs: a machine busy with other tests can be slow to start it.
window=""
until window=$(xdotool search --onlyvisible --name 'GDI\+' 2>/dev/null | head -n1) && [ -n "$window" ]; do
  kill -0 "$program_pid" 2>/dev/null || { echo "the program ended before its window appeared:"; cat "$WORK/worldpage.log"; exit 1; }
  sleep 0.02
done

read -r screen_width screen_height < <(xdpyinfo | awk '/dimensions:/ { split($2, size, "x"); print size[1], size[2] }')
read -r left right top bottom < <(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
where() { xwininfo -id "$window" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 } /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }'; }
read -r x y width height < <(where)

outer_width=$((width + left + right))
outer_height=$((height + top + bottom))
want_x=$(((screen_width - outer_width) / 2 + left))
want_y=$(((screen_height - outer_height) / 2 + top))
echo "frame $left,$right,$top,$bottom; client $width x $height at $x,$y; centred by the outer size: $want_x,$want_y"
status=0
[ "$x,$y" = "$want_x,$want_y" ] || { echo "FAIL: first shown at $x,$y"; status=1; }
# Watched for a while: a window that is re-centred later visibly jumps.
for _ in $(seq 25); do
  sleep 0.02
  read -r x y _ _ < <(where)
  [ "$x,$y" = "$want_x,$want_y" ] || { echo "FAIL: moved to $x,$y"; status=1; break; }
done
[ "$status" -eq 0 ] && echo "centred by its outer size, and stayed"
exit "$status"
