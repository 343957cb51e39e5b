#!/usr/bin/env bash
# Builds the Debian package from a configured build folder and has lintian check it: no error and
# no warning. Usage: package_lintian.sh BUILD_DIR
set -euo pipefail
build=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log") || { cat "$out/cpack.log"; exit 1; }
package=$(ls "$out"/*.deb)
report=$(lintian --tag-display-limit 0 "$package" 2>&1 | grep -v 'running with root privileges' || true)
[ -n "$report" ] && echo "$report"
if grep -qE '^[EW]: ' <<<"$report"; then
  echo "lintian: $(basename "$package") has errors or warnings"
  exit 1
fi
echo "lintian: $(basename "$package") is clean"
