# Source this: a FUSE mount needs the tests' file system (built where libfuse3 is there), the device
# and fusermount, and a user who may open the device. Without them the test skips (status 77) and
# says why. Usage: require_fuse STALLING_FS
require_fuse() {
  if [ "${1:-none}" = none ] || [ ! -x "$1" ]; then
    echo "SKIP: the tests' FUSE file system was not built (no libfuse3 development files, libfuse3-dev)"
    exit 77
  fi
  if [ ! -e /dev/fuse ] || ! command -v fusermount >/dev/null; then
    echo "SKIP: no FUSE here (/dev/fuse or fusermount missing)"
    exit 77
  fi
  # A device node this user may not open (no fuse group, a container) is no FUSE either.
  if ! { : <>/dev/fuse; } 2>/dev/null; then
    echo "SKIP: this user cannot open /dev/fuse"
    exit 77
  fi
}
