# Runs the program on a display server and tells how it ended. Source this file after servers.sh;
# each function fails the test with fail(), which the test defines, or with this one.
declare -F fail >/dev/null || fail() { echo "FAIL: $*"; status=1; }

# Starts PROGRAM on Wayland (or, given "choose" after it, on what it chooses) with its protocol
# traffic logged in $WORK/program.log, and waits until its window is up. Its end is reported as an
# exit status or a signal, which a shell's $? does not tell apart.
start_program() {
  rm -f "$WORK/outcome" "$WORK/outcome.pid"
  local platform=(env QT_QPA_PLATFORM=wayland)
  [ "${2-wayland}" = choose ] && platform=(env -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE)
  WAYLAND_DEBUG=client "${platform[@]}" /usr/bin/python3 "$here/report_end.py" "$WORK/outcome" "$1" \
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


# Ends the program with SIGTERM, or, given "closed", waits for it to end by itself after its close
# box was clicked; either way it must end with status 0.
end_program() {
  local how="SIGTERM"
  if [ "${1-}" = closed ]; then how="the close box"; else kill -TERM "$program_pid"; fi
  wait_for_end
  [ "$code" = "exit 0" ] || fail "$how ended the program with $code"
}

# Sets the controls through a table of states and checks every device pixel of the view on the
# compositor's screen, each time, against the pixel rule (compositor_rule.py, with screen_rule as
# CHECKER); a fault fails the test. Usage: check_view_on_screen mutter|x11 SCALE CHECKER [OPTION...]
check_view_on_screen() {
  local desktop=$1 scale=$2 checker=$3
  shift 3
  /usr/bin/python3 "$here/compositor_rule.py" --desktop "$desktop" --pid "$program_pid" --ratio "$scale" \
    --checker "$checker" --color "$PICTURE_COLOR" --work "$WORK" "$@" || status=1
}

# Waits until the program has drawn its window at the compositor's scale SCALE: a buffer of
# round(size * SCALE) device pixels each way, the size the fractional-scale protocol asks for. Its
# first buffer may have been drawn before the scale was known. Sets buffer_width, buffer_height and
# the window's logical width and height.
wait_for_scaled_buffer() {
  local buffer
  while :; do
    read -r width height < <(window_size) || true
    buffer=$(grep -o 'create_buffer(new id wl_buffer#[0-9]*, 0, [0-9]*, [0-9]*' "$WORK/program.log" | tail -n1 | awk -F', ' '{ print $3, $4 }')
    if [ -n "${width:-}" ] && [ "$buffer" = "$(awk -v w="$width" -v h="$height" -v d="$1" 'BEGIN { printf "%d %d", int(w * d + 0.5), int(h * d + 0.5) }')" ]; then
      read -r buffer_width buffer_height <<<"$buffer"
      return
    fi
    kill -0 "$program_pid" 2>/dev/null || { fail "the program ended before it drew at $1"; exit 1; }
    sleep 0.05
  done
}

# The window's logical size, "W H", as it last told the compositor.
window_size() {
  grep -o 'set_window_geometry(0, 0, [0-9]*, [0-9]*)' "$WORK/program.log" | tail -n1 | sed 's/.*0, 0, //; s/[,)]//g'
}

# Whether the window told the compositor its title and the program's app id.
check_title_and_app_id() {
  grep -qF 'set_title("GDI+  ワールド座標系の座標値に変換")' "$WORK/program.log" || fail "title: $(grep -o 'set_title(.*)' "$WORK/program.log")"
  grep -qF 'set_app_id("org.worldpage.Worldpage")' "$WORK/program.log" || fail "app id: $(grep -o 'set_app_id(.*)' "$WORK/program.log")"
}
