#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need.
#   scripts/setup.sh [arm64] [windows]
# With arm64 or windows it adds what that port's build and tests need (the
# arm64 one adds the architecture to dpkg for the :arm64 libraries).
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
# Linux arm64: the cross compilers, the multiarch libraries, qemu-user.
ARM64_PACKAGES=(
  g++-aarch64-linux-gnu qemu-user file
  zlib1g-dev:arm64 libpng-dev:arm64 libsamplerate0-dev:arm64 libgtest-dev:arm64 pkgconf:arm64
)
# Windows x64: mingw-w64, its zlib, Wine, and what the dependency builds from
# Debian's source packages need (dpkg-source to unpack them).
WINDOWS_PACKAGES=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev
  wine64 dpkg-dev file unzip
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
for port in "$@"; do
  case "$port" in
    arm64)
      if ! dpkg --print-foreign-architectures | grep -qx arm64; then
        $SUDO dpkg --add-architecture arm64
      fi
      PACKAGES+=("${ARM64_PACKAGES[@]}")
      ;;
    windows) PACKAGES+=("${WINDOWS_PACKAGES[@]}") ;;
    *) echo "unknown port: $port (arm64 or windows)" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
