# The program copied into a folder of its own, beside a picture of one colour, so that every pixel
# of the view is the pixel rule's own: white, the outline's black or the picture's colour. Source
# this file after servers.sh; sets PROGRAM and PICTURE_COLOR.
PICTURE_COLOR=2878c8
make_solid_program() {
  mkdir -p "$WORK/program"
  cp "$1" "$WORK/program/worldpage"
  PROGRAM="$WORK/program/worldpage"
  /usr/bin/python3 - "$WORK/program/503.bmp" "$PICTURE_COLOR" <<'PY'
import struct, sys
side, colour = 64, bytes.fromhex(sys.argv[2])
row = bytes([colour[2], colour[1], colour[0]]) * side
pixels = row * side
header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
info = struct.pack("<IiiHHIIiiII", 40, side, side, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
open(sys.argv[1], "wb").write(header + info + pixels)
PY
}
