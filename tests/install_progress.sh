#!/usr/bin/env bash
# The installer says how far apt has got while apt works: with an apt-get of the test's own that
# takes its time over the lists and the packages, as a slow mirror does, a line of progress comes
# during each, after the line that says what is installed and how much. Usage: install_progress.sh
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
fake=$(mktemp -d)
trap 'rm -rf "$fake"' EXIT
cat >"$fake/dpkg-query" <<'FAKE'
#!/bin/sh
exit 1
FAKE
cat >"$fake/apt-cache" <<'FAKE'
#!/bin/sh
printf 'Size: 1000000\nInstalled-Size: 2000\n'
FAKE
cat >"$fake/sudo" <<'FAKE'
#!/bin/sh
[ "$1" = -v ] && exit 0
exec "$@"
FAKE
cat >"$fake/apt-get" <<'FAKE'
#!/bin/sh
case " $* " in
  *" -s "*) for p in g++ make cmake; do echo "Inst $p (1 fake)"; done ;;
  *" update "*) for i in 1 2 3 4; do echo "Get:$i http://fake lists"; sleep 3; done ;;
  *" install "*) for p in g++ make cmake; do echo "Get:1 http://fake $p"; sleep 2; echo "Unpacking $p"; sleep 2; echo "Setting up $p"; done ;;
esac
FAKE
chmod +x "$fake"/*
output=$(PATH="$fake:$PATH" "$source_dir/scripts/install-dependencies.sh" run 2>&1)
echo "$output"
status=0
first=$(head -n1 <<<"$output")
[[ "$first" == "Installing for building and running worldpage:"*"(3 packages, 1.0 MB to download"* ]] \
  || { echo "FAIL: the first line does not say what is installed and how much: $first"; status=1; }
grep -q '^  apt-get update: [0-9]* package lists read$' <<<"$output" || { echo "FAIL: no progress while the lists were read"; status=1; }
grep -q '^  apt-get install: [0-9]* of 3 packages downloaded, [0-9]* unpacked, [0-9]* set up$' <<<"$output" \
  || { echo "FAIL: no progress while the packages were installed"; status=1; }
[ "$status" -eq 0 ] && echo "the installer tells its progress"
exit "$status"
