#!/usr/bin/env bash
# The program and its picture on storage that stops answering (a FUSE mount whose picture calls
# wait, as a hung network mount's do). The window keeps running: SIGTERM ends it with status 0
# while a read of the picture hangs, and once the storage answers again the view
# paints again by itself and reads its picture afresh.
# Usage: stalled_storage.sh WORLDPAGE PICTURE STALLING_FS
set -euo pipefail
executable=$1 picture=$2 stalling_fs=$3
source "$(dirname "$0")/fuse.sh"
require_fuse "$stalling_fs"

work=$(mktemp -d)
mkdir "$work/source" "$work/mount"
control=$work/stall log=$work/picture-calls
program_pid= fs_pid=
cleanup() {
  rm -f "$control"
  [ -n "$program_pid" ] && kill -KILL "$program_pid" 2>/dev/null || true
  fusermount -u -z "$work/mount" 2>/dev/null || true
  [ -n "$fs_pid" ] && { kill "$fs_pid" 2>/dev/null || true; wait "$fs_pid" 2>/dev/null || true; }
  rm -rf "$work"
}
trap cleanup EXIT

cp "$executable" "$work/source/worldpage"
cp "$picture" "$work/source/503.bmp"
: >"$log"
"$stalling_fs" "$work/source" "$work/mount" "$control" "$log" >"$work/fs.log" 2>&1 &
fs_pid=$!
for _ in $(seq 100); do mountpoint -q "$work/mount" && break; sleep 0.1; done
mountpoint -q "$work/mount" || { echo "the FUSE mount did not come up:"; cat "$work/fs.log"; exit 1; }

picture_calls() { grep -c . "$log" || true; }
# Whether a process runs the mount's executable: the program or its reader, whatever their names.
running_from_mount() {
  [ -n "$(find /proc -mindepth 2 -maxdepth 2 -name exe -lname "$work/mount/worldpage" 2>/dev/null | head -n1)" ]
}
# Waits up to 20 seconds (a busy machine) for more than N calls on the picture.
wait_for_calls_beyond() {
  for _ in $(seq 200); do [ "$(picture_calls)" -gt "$1" ] && return 0; sleep 0.1; done
  echo "FAIL: the program never asked for its picture (beyond $1 calls)"; cat "$work/program.log"; return 1
}
start_program() {
  QT_QPA_PLATFORM=offscreen "$work/mount/worldpage" >"$work/program.log" 2>&1 &
  program_pid=$!
}
# Sends SIGTERM and expects status 0 while the storage still hangs: within a second on a quiet
# machine (it says how long it took), given 20 on a busy one, where the test must not fail by time.
end_program() {
  local started=$(date +%s%N)
  kill -TERM "$program_pid"
  for _ in $(seq 2000); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.01; done
  local took=$(( ($(date +%s%N) - started) / 1000000 ))
  if kill -0 "$program_pid" 2>/dev/null; then
    echo "FAIL: still running ${took} ms after SIGTERM, its picture's storage not answering"; cat "$work/program.log"; exit 1
  fi
  local status=0
  wait "$program_pid" || status=$?
  program_pid=
  echo "ended ${took} ms after SIGTERM, status $status"
  [ "$status" -eq 0 ] || { echo "FAIL: status $status"; cat "$work/program.log"; exit 1; }
}

echo "1. SIGTERM while the first paint's read of the picture hangs"
touch "$control"
start_program
wait_for_calls_beyond 0
sleep 0.5
end_program

echo "2. the storage answering again brings a paint that reads the picture afresh"
# The first program's reader, still waiting in the kernel, lets go of the picture first: a stalled
# look-up of the picture left behind would hold the next program's look-up of the same name.
rm -f "$control"
for _ in $(seq 600); do running_from_mount || break; sleep 0.1; done
if running_from_mount; then echo "FAIL: the first program's reader outlived its storage's answer by a minute"; exit 1; fi
touch "$control"
: >"$log"
start_program
wait_for_calls_beyond 0
sleep 0.5
before=$(picture_calls)
rm -f "$control"
# The stalled call comes back, the view paints again and opens its picture once more.
for _ in $(seq 200); do grep -q . <(tail -n +"$((before + 1))" "$log" | grep '^open') && break; sleep 0.1; done
tail -n +"$((before + 1))" "$log" | grep -q '^open' || { echo "FAIL: no paint read the picture after its storage answered"; cat "$log"; cat "$work/program.log"; exit 1; }
end_program
echo "PASS"
