#!/usr/bin/env bash
# The Windows x64 port: builds with Debian's mingw-w64 into build-windows/
# and packs dist/bravik32-windows-x64.zip (the programs, SDL2.dll,
# bravik.ini, drv/, the demo's ROM set, the documents and the licences of
# what is bundled). `ctest --test-dir build-windows` runs the tests under
# Wine, in a prefix of the build folder's own (build-windows/wine).
#
# The libraries come from Debian's source packages, built once into
# build-windows/deps (scripts/windows-deps.sh) and reused while their
# versions stay; the tools the build runs (the start-up picture's drawer,
# the sample ROM's encoder) come from a native build in build-windows/host.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh windows
dir=build-windows
werror="${BRAVIK_WERROR:-ON}"
bash scripts/windows-deps.sh "$dir/deps"

cmake -S . -B "$dir/host" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRAVIK_WERROR="$werror" -DBRAVIK_SDL=OFF >/dev/null
cmake --build "$dir/host" --target startup_logo oki-encode

cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRAVIK_WERROR="$werror" \
  -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/x86_64-w64-mingw32.cmake -DBRAVIK_WINDOWS_DEPS="$PWD/$dir/deps/prefix" \
  -DBRAVIK_HOST_TOOLS_DIR="$PWD/$dir/host" >/dev/null
cmake --build "$dir"

name=bravik32-windows-x64
stage="dist/$name"
rm -rf "$stage" "dist/$name.zip"
mkdir -p "$stage/drv" "$stage/roms" "$stage/docs" "$stage/licences"
for program in desktop/bravik32.exe tools/headless/bravik-headless.exe tools/oki_adpcm/oki-encode.exe \
  tools/m68k_suite/m68k-suite.exe tools/z80_suite/z80-suite.exe; do
  cp "$dir/$program" "$stage/"
done
cp "$dir/libretro/bravik_libretro.dll" "$dir/libretro/bravik_libretro.info" "$stage/"
cp "$dir/deps/prefix/bin/SDL2.dll" "$stage/"
# Text files with Windows line ends, as the original's were.
crlf() { sed 's/\r*$/\r/' "$1" >"$2"; }
crlf scripts/bravik.ini "$stage/bravik.ini"
for driver in drv/*.drv; do crlf "$driver" "$stage/drv/$(basename "$driver")"; done
cp "$dir/demo/roms/demo.zip" "$stage/roms/"
crlf README.md "$stage/README.txt"
for doc in docs/*.md; do crlf "$doc" "$stage/docs/$(basename "$doc" .md).txt"; done
crlf tools/headless/README.md "$stage/docs/bravik-headless.txt"
crlf libretro/README.md "$stage/docs/libretro.txt"
for licence in "$dir"/deps/prefix/licences/*.txt; do
  name_of=$(basename "$licence")
  [ "$name_of" = googletest.txt ] && continue  # the tests' library, not bundled
  crlf "$licence" "$stage/licences/$name_of"
done
x86_64-w64-mingw32-strip "$stage"/*.exe "$stage"/*.dll
(cd dist && zip -qr "$name.zip" "$name")
echo "dist/$name.zip"
