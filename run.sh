#!/usr/bin/env bash
# Installs what is missing, builds worldpage and starts it.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-dependencies.sh run
BUILD_DIR=build scripts/build.sh -DWORLDPAGE_BUILD_TESTS=OFF
exec build/bin/worldpage "$@"
