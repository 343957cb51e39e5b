#!/usr/bin/env bash
# The window as a screen reader meets it: over AT-SPI, on a private session bus, under a real X
# server. Usage: accessible_tree.sh WORLDPAGE_EXECUTABLE
here=$(dirname "$0")
source "$here/private_bus.sh"
source "$here/servers.sh"
program=$1

start_xvfb
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0
start_server "$program"
program_pid=${SERVER_PIDS[-1]}
/usr/bin/python3 "$here/accessible_tree.py" "$(basename "$program")" "$program_pid"
kill -TERM "$program_pid"
wait "$program_pid"
