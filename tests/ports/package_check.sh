#!/usr/bin/env bash
# Unpacks a port's package into a new folder and checks it: the files it must
# hold, the Windows bravik32.exe starting there (SDL2.dll found beside it),
# and its bravik-headless on its own demo ROM set giving the Linux
# x86-64 build's 600 frames and sound (tests/demo/demo_e2e.py run600), started
# under the port's emulator.
#   tests/ports/package_check.sh arm64 dist/bravik32-linux-arm64.tar.gz
#   tests/ports/package_check.sh windows dist/bravik32-windows-x64.zip WINE_DIR
set -euo pipefail
kind=$1 package="$(cd "$(dirname "$2")" && pwd)/$(basename "$2")"
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
work=$(mktemp -d /tmp/bravik-package-XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $package: $*"
  exit 1
}

case "$kind" in
  arm64)
    tar -C "$work" -xzf "$package"
    root="$work/bravik32-linux-arm64"
    must=(bravik-headless bravik_libretro.so bravik_libretro.info bravik.ini drv/demo.drv roms/demo.zip README.md)
    launcher="exec qemu-aarch64 '$root/bravik-headless' \"\$@\""
    file "$root/bravik-headless" | grep -q 'ARM aarch64' || fail "bravik-headless is no arm64 program"
    ;;
  windows)
    wine_dir=$(cd "${3:?the Wine folder}" && pwd)
    (cd "$work" && unzip -q "$package")
    root="$work/bravik32-windows-x64"
    must=(bravik32.exe bravik-headless.exe bravik_libretro.dll bravik_libretro.info SDL2.dll oki-encode.exe bravik.ini
          drv/demo.drv roms/demo.zip README.txt licences/SDL2.txt licences/imgui.txt licences/libpng.txt
          licences/libsamplerate.txt licences/zlib.txt licences/mingw-w64.txt licences/gcc-runtime.txt)
    launcher="exec '$source_dir/scripts/wine-run.sh' '$wine_dir' '$root/bravik-headless.exe' \"\$@\""
    file "$root/bravik-headless.exe" | grep -q 'PE32+ executable.*x86-64' || fail "bravik-headless.exe is no x64 program"
    grep -q $'\r$' "$root/drv/demo.drv" || fail "drv/demo.drv has no Windows line ends"
    # The programs need no DLL of the toolchain's: the runtime is linked in.
    for program in "$root"/*.exe "$root"/bravik_libretro.dll; do
      if x86_64-w64-mingw32-objdump -p "$program" | grep -qiE 'DLL Name: (libstdc|libgcc|libwinpthread)'; then
        fail "$(basename "$program") needs a DLL of the toolchain"
      fi
    done
    ;;
  *) fail "unknown kind $kind" ;;
esac
for file in "${must[@]}"; do
  [ -f "$root/$file" ] || fail "it lacks $file"
done
if [ "$kind" = windows ]; then
  # The window program starts from the unpacked folder: SDL2.dll is found beside it.
  version=$("$source_dir/scripts/wine-run.sh" "$wine_dir" "$root/bravik32.exe" --version) ||
    fail "bravik32.exe does not start from the unpacked folder"
  [[ "$version" == "bravik32 (Bravik32) "* ]] || fail "bravik32.exe --version says: $version"
fi
printf '#!/bin/sh\n%s\n' "$launcher" >"$work/runner"
chmod +x "$work/runner"
python3 "$source_dir/tests/demo/demo_e2e.py" --runner "$work/runner" --source "$source_dir" \
  --romset "$root/roms/demo.zip" --work "$work/run" run600 || fail "its runner does not give the pinned run"
echo "ok: $package"
