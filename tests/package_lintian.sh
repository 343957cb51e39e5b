#!/usr/bin/env bash
# Builds the Debian package from a configured build folder, checks what it holds and what it
# pulls in, and has lintian check it, informational tags included: no error, no warning, no
# information (the hardening tags are informational). Usage: package_lintian.sh BUILD_DIR
set -euo pipefail
build=$1
out=$(mktemp -d)
# Another picture put beside the built program, as its --help invites: the package carries the
# sample all the same.
cp "$build/bin/503.bmp" "$out/sample.bmp"
restore() { cp "$out/sample.bmp" "$build/bin/503.bmp"; rm -rf "$out"; }
trap restore EXIT
printf '\x89PNG\r\n\x1a\nnot the sample' >"$build/bin/503.bmp"
# Under a user's usual umask, which must not leak into the package.
(umask 0002 && cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log") || { cat "$out/cpack.log"; exit 1; }
package=$(ls "$out"/*.deb)
status=0

mkdir "$out/unpacked"
dpkg-deb -x "$package" "$out/unpacked"
cmp -s "$out/unpacked/usr/lib/worldpage/503.bmp" "$out/sample.bmp" || { echo "the package's 503.bmp is not the sample"; status=1; }

contents=$(dpkg-deb -c "$package")
for file in ./usr/lib/worldpage/worldpage ./usr/lib/worldpage/503.bmp ./usr/share/doc/worldpage/README.md \
  ./usr/share/doc/worldpage/copyright ./usr/share/man/man1/worldpage.1.gz ./usr/share/lintian/overrides/worldpage; do
  grep -qF " $file" <<<"$contents" || { echo "the package lacks $file"; status=1; }
done
# Nothing that brings another toolkit along.
if dpkg-deb -f "$package" Depends Recommends | grep -qi 'gtk'; then
  echo "the package depends on or recommends GTK: $(dpkg-deb -f "$package" Depends Recommends)"
  status=1
fi

report=$(lintian -I --pedantic --tag-display-limit 0 "$package" 2>&1 | grep -v 'running with root privileges' || true)
[ -n "$report" ] && echo "$report"
if grep -qE '^[EWI]: ' <<<"$report"; then
  echo "lintian: $(basename "$package") has errors, warnings or informational tags"
  status=1
fi
[ "$status" -eq 0 ] && echo "lintian: $(basename "$package") is clean"
exit "$status"
