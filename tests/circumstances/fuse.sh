# Source this: a FUSE mount needs the device and fusermount, and a user who may open the device.
# Without them the test skips (status 77) and says why.
require_fuse() {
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
