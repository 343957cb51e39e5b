#!/usr/bin/env bash
# Builds worldpage and its tests with AddressSanitizer, UndefinedBehaviorSanitizer and
# LeakSanitizer into build-sanitize/, and runs the test suite there. Any finding fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-dependencies.sh test
BUILD_DIR=build-sanitize BUILD_TYPE=Debug scripts/build.sh \
  -DWORLDPAGE_BUILD_TESTS=ON -DWORLDPAGE_BUILD_BENCHMARKS=OFF \
  "-DCMAKE_CXX_FLAGS=-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer" \
  "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0
cd build-sanitize
# The whole control space takes too long under the sanitizers; the other tests cover its paths.
# The desktop tests run the program on real display servers, where the system's own libraries
# (xkbcommon's keymap reading, for one) trip the strict checks; the package test checks files.
# Without /proc the sanitizers cannot read the memory map they need. The biggest pictures on a busy
# machine are left to the release build: under the sanitizers, writing their 100-megapixel
# fixtures alone outlasts a test function's time; the sanitized suite draws them on a quiet one.
status=0
ctest --output-on-failure --parallel "$(nproc)" --label-exclude 'exhaustive|desktop|package|without_proc' \
  --exclude-regex '^circumstances_busy_tst_big_pictures$' "$@" || status=$?
../scripts/skip-reasons.sh .
exit "$status"
