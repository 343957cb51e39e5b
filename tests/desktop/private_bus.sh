# A D-Bus session of the test's own, in a runtime folder of its own: the accessibility bus and the
# other services the session starts keep their sockets there, so that tests running side by side
# never meet on one. Source this file first: it runs the test again inside the session, and ends
# with the test's status.
if [ -z "${WORLDPAGE_PRIVATE_BUS:-}" ]; then
  private_runtime=$(mktemp -d)
  private_status=0
  env WORLDPAGE_PRIVATE_BUS=1 XDG_RUNTIME_DIR="$private_runtime" dbus-run-session -- "$0" "$@" || private_status=$?
  rm -rf "$private_runtime"
  exit "$private_status"
fi
