#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing worldpage need, skipping those
# already present. Uses sudo when not run as root.
set -euo pipefail

packages=(
  g++ make cmake pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins
  # pictures decoded row by row, and written so by the tests
  libpng-dev libjpeg-dev
  # the translations: lupdate and lrelease
  qt6-l10n-tools
  fonts-ipafont-gothic locales-all
  libbenchmark-dev
  libxcb1-dev libwayland-dev
  desktop-file-utils appstream dpkg-dev lintian
  # the desktop tests: a real X server with a window manager, a Wayland compositor, AT-SPI
  xvfb openbox xdotool x11-utils weston qt6-wayland dbus-daemon at-spi2-core python3-pyatspi python3-gi
  # storage that stops answering, for the tests of circumstances
  fuse3 python3-fusepy util-linux
)
packages+=("$@")

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "worldpage needs these Debian packages, and sudo is not available to install them: ${missing[*]}" >&2
    exit 1
  fi
  as_root=(sudo)
fi

echo "Installing: ${missing[*]}"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
