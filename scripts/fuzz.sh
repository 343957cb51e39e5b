#!/usr/bin/env bash
# Fuzzes the picture-loading path with libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer
# for SECONDS seconds (default 60), starting from small valid pictures of every kind; then, as long
# again, the PNG rows against libpng's for the same inputs (any difference where libpng decodes a
# file is a finding). The corpus
# grows in build-fuzz/corpus; anything found is written to build-fuzz/findings and fails the run.
# Inputs that once found a fault stay in tests/fuzz/regressions and are run every time.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
scripts/install-dependencies.sh test clang libclang-rt-14-dev
BUILD_DIR=build-fuzz BUILD_TYPE=RelWithDebInfo CC=clang CXX=clang++ scripts/build.sh \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DWORLDPAGE_BUILD_TESTS=OFF -DWORLDPAGE_BUILD_BENCHMARKS=OFF -DWORLDPAGE_BUILD_FUZZERS=ON \
  "-DCMAKE_CXX_FLAGS=-fsanitize=address,undefined -fno-sanitize-recover=undefined -fsanitize=fuzzer-no-link" \
  "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined"
cd build-fuzz
mkdir -p corpus seeds findings
QT_QPA_PLATFORM=offscreen tests/fuzz/make_fuzz_seeds seeds
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  tests/fuzz/picture_fuzzer -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
  -artifact_prefix=findings/ -print_final_stats=1 corpus seeds ../tests/fuzz/regressions
mkdir -p png-corpus
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 QT_QPA_PLATFORM=offscreen \
  tests/fuzz/png_differential_fuzzer -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
  -artifact_prefix=findings/png- -print_final_stats=1 png-corpus seeds
