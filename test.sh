#!/usr/bin/env bash
# Installs what is missing, builds worldpage with its tests and benchmarks, and runs every test.
# With --compositors it brings GNOME's and KDE's compositors too, for the tests that run the program
# on them (Debian 13 and later); without, those tests skip and say so.
set -euo pipefail
cd "$(dirname "$0")"
purpose=test
case ${1:-} in
  --compositors) purpose=compositors ;;
  "") ;;
  *) echo "usage: $0 [--compositors]" >&2; exit 2 ;;
esac
scripts/install-dependencies.sh "$purpose"
BUILD_DIR=build scripts/build.sh -DWORLDPAGE_BUILD_TESTS=ON -DWORLDPAGE_BUILD_BENCHMARKS=ON
cd build
echo "Running the tests on $(nproc) processors. The 14 exhaustive control-space runs take most of the" \
  "time (about 1,000 s of processor time): CTest's count stands still while they run."
# WORLDPAGE_TEST_LABEL_EXCLUDE leaves out the tests of some labels (a regular expression).
status=0
ctest --output-on-failure --parallel "$(nproc)" ${WORLDPAGE_TEST_LABEL_EXCLUDE:+--label-exclude "$WORLDPAGE_TEST_LABEL_EXCLUDE"} || status=$?
../scripts/skip-reasons.sh .
exit "$status"
