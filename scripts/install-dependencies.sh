#!/usr/bin/env bash
# Installs the Debian packages that worldpage needs, skipping those already present. Uses sudo
# when not run as root.
#
#   install-dependencies.sh run [PACKAGE...]          building and running
#   install-dependencies.sh test [PACKAGE...]         that, and what the tests and benchmarks need
#   install-dependencies.sh compositors [PACKAGE...]  that, and GNOME's and KDE's compositors for
#                                                     their own tests (Debian 13 and later)
#
# apt's own output goes to a log, shown only when the install fails; a line every few seconds says
# how far it has got.
set -euo pipefail

usage="usage: $0 run|test [PACKAGE...]"
[ $# -ge 1 ] || { echo "$usage" >&2; exit 2; }
purpose=$1
shift

run_packages=(
  g++ make cmake pkg-config
  # Debian's hardening flags (dpkg-buildflags)
  dpkg-dev
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-wayland
  # pictures decoded row by row, and the fast inflater for PNGs
  libpng-dev libjpeg-dev libisal-dev
  # the picture reader's system-call filter
  libseccomp-dev
  # the translations: lupdate and lrelease
  qt6-l10n-tools
  # the window's Japanese title
  fonts-ipafont-gothic
  # the display probe
  libxcb1-dev libwayland-dev
)
test_packages=(
  # every locale the tests switch to
  locales-all
  libbenchmark-dev
  # PNGs as a common encoder writes them, for the picture reader's tests
  imagemagick
  # the package and its metadata, as Debian judges them
  desktop-file-utils appstream lintian
  # the desktop tests: a real X server with a window manager, a Wayland compositor, AT-SPI
  xvfb openbox xdotool x11-utils weston dbus-daemon at-spi2-core python3-pyatspi python3-gi
  # storage that stops answering (a file system of the tests' own on libfuse3), an ordinary user,
  # for the tests of circumstances
  fuse3 libfuse3-dev util-linux passwd
)
# GNOME's and KDE's compositors, with what reads their screens back and sets their scales, asked
# for alone: on Debian 13 and later, whose mutter sets a monitor's scale with gdctl and whose KWin
# is KWin 6. Earlier releases skip those tests.
compositor_test_packages=(
  mutter mutter-common-bin pipewire wireplumber gstreamer1.0-pipewire gstreamer1.0-tools
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  kwin-wayland kwin-common kwin-data kwin-style-breeze libkscreen-bin
)
release=$(. /etc/os-release 2>/dev/null && echo "${VERSION_ID:-}")
compositors_here() { [ -z "$release" ] || [ "${release%%.*}" -ge 13 ] 2>/dev/null; }

case $purpose in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  compositors)
    packages=("${run_packages[@]}" "${test_packages[@]}")
    if compositors_here; then packages+=("${compositor_test_packages[@]}"); fi
    ;;
  *) echo "$usage" >&2; exit 2 ;;
esac
packages+=("$@")

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

case $purpose in
  run) why="for building and running worldpage" ;;
  test) why="for building worldpage and running its tests and benchmarks" ;;
  compositors) why="for building worldpage and running its tests, on GNOME's and KDE's compositors too" ;;
esac

# What the install brings, from apt's simulation of it and the archive's sizes of each package.
# Without root, from the package lists as they are: on a machine whose lists are missing or stale
# it is worked out again once they are updated.
planned=""
plan() {
  local bringing sizes
  bringing=$(LC_ALL=C apt-get install -s --no-install-recommends "${missing[@]}" 2>/dev/null </dev/null \
    | sed -nE 's/^Inst ([^ ]+) .*/\1/p') || return 1
  [ -n "$bringing" ] || return 1
  sizes=$(apt-cache show --no-all-versions $bringing 2>/dev/null | awk '/^Size:/ { d += $2 } /^Installed-Size:/ { i += $2 }
    END { printf "%.1f MB to download, %.1f MB on disk", d / 1e6, i * 1024 / 1e6 }')
  bringing_count=$(wc -w <<<"$bringing")
  planned="$bringing_count package$([ "$bringing_count" -eq 1 ] || echo s), $sizes"
}

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "worldpage needs these Debian packages $why, and sudo is not available to install them: ${missing[*]}" >&2
    exit 1
  fi
  as_root=(sudo)
fi

# Said before sudo first asks for a password.
if plan; then
  echo "Installing $why: ${missing[*]} ($planned)"
else
  echo "Installing $why: ${missing[*]} (how much, once apt-get has updated its package lists)"
fi
if [ ${#as_root[@]} -gt 0 ]; then
  echo "apt-get installs them as root, through sudo."
  if ! sudo -v; then
    echo "$0: sudo did not let this user run apt-get as root (a wrong password, or no sudo rights); nothing was installed." >&2
    echo "Install the packages above as root, or ask whoever runs this machine to, then run this again." >&2
    exit 1
  fi
fi

log=$(mktemp "${TMPDIR:-/tmp}/worldpage-apt.XXXXXX")
trap 'rm -f "$log"' EXIT
# How far apt-get has got, from its own lines in the log: said every few seconds while it works,
# so that a long install is never mistaken for a hang.
progress() {
  local lists fetched unpacked configured lines
  lines=$(tail -n +"$((log_from + 1))" "$log")
  lists=$(grep -c -E '^(Get|Hit|Ign):' <<<"$lines" || true)
  fetched=$(grep -c '^Get:' <<<"$lines" || true)
  unpacked=$(grep -c '^Unpacking ' <<<"$lines" || true)
  configured=$(grep -c '^Setting up ' <<<"$lines" || true)
  case $1 in
    update) echo "  apt-get update: $lists package lists read" ;;
    install) echo "  apt-get install: $fetched of ${bringing_count:-?} packages downloaded, $unpacked unpacked, $configured set up" ;;
  esac
}
apt() {
  log_from=$(wc -l <"$log")
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "$@" </dev/null >>"$log" 2>&1 &
  local worker=$! status=0 waited=0
  while kill -0 "$worker" 2>/dev/null; do
    sleep 1
    waited=$((waited + 1))
    if [ $((waited % 5)) -eq 0 ] && kill -0 "$worker" 2>/dev/null; then progress "$1"; fi
  done
  wait "$worker" || status=$?
  return "$status"
}
failed() { cat "$log" >&2; echo "$0: apt-get $1 failed; its output is above" >&2; exit 1; }

known_before=$planned
apt update || failed update
if [ -z "$known_before" ] && plan; then
  echo "That is $planned."
fi
apt install -y --no-install-recommends "${missing[@]}" || failed install
