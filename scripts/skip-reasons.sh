#!/usr/bin/env bash
# Says why each test that CTest counted as skipped was skipped: the "SKIP: ..." line that the test
# printed, from CTest's log of the last run (BUILD/Testing/Temporary/LastTest.log).
set -euo pipefail
log=${1:-build}/Testing/Temporary/LastTest.log
[ -f "$log" ] || exit 0
awk '
  /^"[^"]+" start time:/ { name = $0; sub(/^"/, "", name); sub(/" start time:.*/, "", name) }
  /^SKIP: / { reasons[++count] = "  " name ": " substr($0, 7) }
  END {
    if (count == 0) exit
    print "Skipped, and why:"
    for (i = 1; i <= count; ++i) print reasons[i]
  }
' "$log"
