#!/usr/bin/env bash
# Installs what is missing, builds worldpage with its tests and benchmarks, and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-dependencies.sh
BUILD_DIR=build scripts/build.sh -DWORLDPAGE_BUILD_TESTS=ON -DWORLDPAGE_BUILD_BENCHMARKS=ON
cd build
ctest --output-on-failure --parallel "$(nproc)"
