#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need.
# Idempotent: installs only what is missing; uses sudo when not root.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  zlib1g-dev libpng-dev libsamplerate0-dev libsdl2-dev libimgui-dev libstb-dev fonts-dejavu-core
  libgtest-dev googletest libbenchmark-dev
  binutils-m68k-linux-gnu binutils-z80 gcc-m68k-linux-gnu gdb-multiarch nlohmann-json3-dev zip python3
  xvfb xdotool imagemagick x11-apps x11-utils libx11-dev openbox
  retroarch retroarch-dev gamemode dbus
  dpkg-dev lintian desktop-file-utils appstream man-db
  valgrind
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
