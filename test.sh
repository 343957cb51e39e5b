#!/usr/bin/env bash
# Installs what is missing, builds worldpage with its tests and benchmarks, and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-dependencies.sh test
BUILD_DIR=build scripts/build.sh -DWORLDPAGE_BUILD_TESTS=ON -DWORLDPAGE_BUILD_BENCHMARKS=ON
cd build
echo "Running the tests on $(nproc) processors. The 14 exhaustive control-space runs take most of the" \
  "time (about 1,000 s of processor time): CTest's count stands still while they run."
# WORLDPAGE_TEST_LABEL_EXCLUDE leaves out the tests of some labels (a regular expression).
status=0
ctest --output-on-failure --parallel "$(nproc)" ${WORLDPAGE_TEST_LABEL_EXCLUDE:+--label-exclude "$WORLDPAGE_TEST_LABEL_EXCLUDE"} || status=$?
../scripts/skip-reasons.sh .
exit "$status"
