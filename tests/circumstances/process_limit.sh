#!/usr/bin/env bash
# The program under a process limit (ulimit -u) that leaves no room for the threads its window
# needs: it says so and ends with status 1, where Qt would wait for ever for a thread it could not
# start. Root is not held to the limit, so as root the program runs as the user nobody, from a copy
# of it that nobody may read.
# Usage: process_limit.sh WORLDPAGE
set -euo pipefail
executable=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
cp "$executable" "$work/worldpage"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  if ! id nobody >/dev/null 2>&1 || ! command -v setpriv >/dev/null; then
    echo "SKIP: no user nobody, or no setpriv, to run it as"
    exit 77
  fi
  as_user=(setpriv --reuid nobody --regid nogroup --clear-groups)
fi

# Runs the program under the process limit given and expects status 1 with the reason.
expect_refusal() {
  local limit=$1 status=0
  timeout -s KILL 120 "${as_user[@]}" env HOME="$work" XDG_RUNTIME_DIR= QT_QPA_PLATFORM=offscreen \
    bash -c 'ulimit -u "$1"; exec "$0"' "$work/worldpage" "$limit" >"$work/out" 2>&1 || status=$?
  cat "$work/out"
  if [ "$status" -eq 137 ]; then
    echo "FAIL: still running 120 s later, held by the process limit"; exit 1
  fi
  [ "$status" -eq 1 ] || { echo "FAIL: status $status, not 1"; exit 1; }
  grep -q "ulimit -u" "$work/out" || { echo "FAIL: it did not say why"; exit 1; }
}

echo "1. a limit that leaves no room at all"
# The process that execs the program is the one process the limit lets this user have, or one
# more than it has already.
expect_refusal 1
echo "refused at once with status 1"

# Room for some of the threads the window needs, not for all: a processor's thread and six more.
# Only for nobody, whose count of tasks stands still while the other tests run.
if [ ${#as_user[@]} -gt 0 ]; then
  echo "2. a limit that leaves room for five threads"
  tasks=$({ ps -L -u nobody --no-headers 2>/dev/null || true; } | wc -l)
  expect_refusal $(( tasks + 1 + 5 ))
  echo "refused at once with status 1"

  # Exactly the room it asks for: the process, a thread a processor and six more. One task less is
  # refused, the exact room is not: the program starts its reader, and ends with 0 on SIGTERM.
  wanted=$(( $(nproc) + 6 ))
  echo "3. a limit one task short of the room it needs"
  tasks=$({ ps -L -u nobody --no-headers 2>/dev/null || true; } | wc -l)
  expect_refusal $(( tasks + wanted ))
  echo "refused at once with status 1"
  echo "4. a limit that leaves exactly the room it needs"
  tasks=$({ ps -L -u nobody --no-headers 2>/dev/null || true; } | wc -l)
  "${as_user[@]}" env HOME="$work" XDG_RUNTIME_DIR= QT_QPA_PLATFORM=offscreen \
    bash -c 'ulimit -u "$1"; exec "$0"' "$work/worldpage" $(( tasks + 1 + wanted )) >"$work/out" 2>&1 &
  program=$!
  # Started once its reader runs; for as long as it runs, not for a fixed time.
  until [ -n "$(cat /proc/$program/task/*/children 2>/dev/null)" ]; do
    if ! kill -0 "$program" 2>/dev/null; then
      status=0; wait "$program" || status=$?
      cat "$work/out"; echo "FAIL: with exactly the room it needs it ended with status $status"; exit 1
    fi
    sleep 0.05
  done
  kill -TERM "$program"
  status=0; wait "$program" || status=$?
  [ "$status" -eq 0 ] || { cat "$work/out"; echo "FAIL: SIGTERM ended it with status $status"; exit 1; }
  echo "started, and ended with status 0"
fi
