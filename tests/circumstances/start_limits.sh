#!/usr/bin/env bash
# The program started under low limits on open files (ulimit -n) and on address space
# (ulimit -v): too low for the window, it says so and ends with status 1, never a crash or a hang;
# with enough, it starts its picture reader and ends with 0 on SIGTERM. A low soft limit on files
# under a higher hard one is raised, as far as it needs. Usage: start_limits.sh WORLDPAGE
set -euo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "FAIL: $*"; cat "$work/out"; status=1; }

has_reader() {
  local child
  for child in $(cat /proc/"$1"/task/*/children 2>/dev/null); do
    tr '\0' ' ' <"/proc/$child/cmdline" 2>/dev/null | grep -q -- '--picture-reader' && return 0
  done
  return 1
}

# Runs the program under the limits that the ulimit words set; sets outcome to "exit N", or to
# "started" once its reader runs, after which it is ended with SIGTERM and must end with 0.
run_under() {
  env QT_QPA_PLATFORM=offscreen bash -c 'ulimit '"$1"'; exec "$0"' "$program" >"$work/out" 2>&1 &
  local pid=$! code=0
  # For as long as it runs, not for a fixed time. Its reader, not any child: the leak sanitizer's
  # own helper is one too, at the end.
  until has_reader "$pid"; do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid" || code=$?
      outcome="exit $code"
      return
    fi
    sleep 0.05
  done
  kill -TERM "$pid"
  wait "$pid" || code=$?
  [ "$code" -eq 0 ] || fail "under ulimit $1 SIGTERM ended it with status $code"
  outcome=started
}

expect_refusal() {
  local limits=$1 reason=$2
  run_under "$limits"
  if [ "$outcome" != "exit 1" ]; then
    fail "under ulimit $limits: $outcome, not a refusal with status 1"
  elif ! grep -qF "$reason" "$work/out"; then
    fail "under ulimit $limits: it did not say why ($reason)"
  else
    echo "ulimit $limits: refused with status 1: $(head -n1 "$work/out")"
  fi
}

expect_start() {
  local limits=$1
  run_under "$limits"
  if [ "$outcome" = started ]; then
    echo "ulimit $limits: started, and ended with status 0"
  else
    fail "under ulimit $limits: $outcome"
  fi
}

for files in 6 12 16 24; do
  expect_refusal "-n $files" "(ulimit -n)"
done
expect_start "-n 64"
hard=$(ulimit -Hn)
if [ "$hard" = unlimited ] || [ "$hard" -ge 64 ]; then
  expect_start "-Sn 12"
fi

# The sanitizers' builds reserve more address space than any limit leaves.
if ldd "$program" | grep -q 'libasan'; then
  echo "the limits on address space are left out: the address sanitizer reserves more than any leaves"
else
  for kilobytes in 100000 120000 160000; do
    expect_refusal "-v $kilobytes" "(ulimit -v)"
  done
  expect_start "-v 600000"
fi
[ "$status" -eq 0 ] && echo "low limits at start are met with a word and status 1, enough with a start"
exit "$status"
