#!/usr/bin/env bash
# Runs a test executable with no /proc to ask for the program's own path: in a mount namespace of
# its own (as root, or as a user through a user namespace), from the folder it is given.
# Usage: without_proc.sh FOLDER EXECUTABLE [ARGUMENTS...]
set -euo pipefail
folder=$1
shift
as_root=(--map-root-user)
[ "$(id -u)" -eq 0 ] && as_root=()
if ! unshare --mount --propagation unchanged "${as_root[@]}" true 2>/dev/null; then
  echo "SKIP: no mount namespace can be made here"
  exit 77
fi
cd "$folder"
# The propagation of / is left as it is (a chroot's / is no mount point and cannot be changed);
# /proc alone is made private first, so that what is done to it here leaves everyone else's. It
# is covered with an empty tmpfs rather than unmounted: in a user namespace the mounts it was
# given cannot be taken away, only covered.
exec unshare --mount --propagation unchanged "${as_root[@]}" \
  bash -c 'mount --make-private /proc && mount -t tmpfs -o size=4k,mode=555 none /proc && exec "$@"' bash "$@"
