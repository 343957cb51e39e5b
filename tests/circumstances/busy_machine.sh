#!/usr/bin/env bash
# Runs a command while busy processes hold every processor four times over, as on a loaded CI
# machine: a healthy picture is still drawn, since a storage counts as stalled only while its
# reader neither runs nor waits for a processor. Usage: busy_machine.sh COMMAND [ARG...]
set -euo pipefail
loops=()
stop_loops() {
  [ ${#loops[@]} -eq 0 ] && return
  kill "${loops[@]}" 2>/dev/null || true
  wait "${loops[@]}" 2>/dev/null || true
}
trap stop_loops EXIT
for _ in $(seq $(( $(nproc) * 4 ))); do
  sh -c 'while :; do :; done' &
  loops+=($!)
done
"$@"
