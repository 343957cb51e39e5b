#!/usr/bin/env bash
# Runs tst_slow_storage from a FUSE mount whose picture answers every call after DELAY ms, as a
# slow network share does. Usage: slow_storage.sh TEST_EXECUTABLE DELAY STALLING_FS
set -euo pipefail
executable=$1 delay=$2 stalling_fs=$3
source "$(dirname "$0")/fuse.sh"
require_fuse "$stalling_fs"
work=$(mktemp -d)
mkdir "$work/source" "$work/mount"
fs_pid=
cleanup() {
  rm -f "$work/control"
  fusermount -u -z "$work/mount" 2>/dev/null || true
  [ -n "$fs_pid" ] && { kill "$fs_pid" 2>/dev/null || true; wait "$fs_pid" 2>/dev/null || true; }
  rm -rf "$work"
}
trap cleanup EXIT
cp "$executable" "$work/source/"
: >"$work/calls"
"$stalling_fs" "$work/source" "$work/mount" "$work/control" "$work/calls" >"$work/fs.log" 2>&1 &
fs_pid=$!
until mountpoint -q "$work/mount"; do
  kill -0 "$fs_pid" 2>/dev/null || { echo "the FUSE mount did not come up:"; cat "$work/fs.log"; exit 1; }
  sleep 0.1
done
WORLDPAGE_SOURCE_PICTURE="$work/source/503.bmp" WORLDPAGE_STORAGE_CONTROL="$work/control" \
  WORLDPAGE_STORAGE_DELAY="$delay" WORLDPAGE_PICTURE_CALLS="$work/calls" \
  "$work/mount/$(basename "$executable")"
