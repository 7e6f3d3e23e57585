#!/usr/bin/env bash
# The Linux arm64 port: builds with Debian's cross compilers and :arm64
# libraries into build-arm64/ and packs dist/bravik32-linux-arm64.tar.gz
# (bravik-headless, bravik_libretro.so and its .info, bravik.ini, drv/, the
# demo's ROM set, the documents). `ctest --test-dir build-arm64` runs the
# tests under qemu-aarch64.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh arm64
dir=build-arm64
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRAVIK_WERROR="${BRAVIK_WERROR:-ON}" \
  -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake >/dev/null
cmake --build "$dir"

name=bravik32-linux-arm64
stage="dist/$name"
rm -rf "$stage" "dist/$name.tar.gz"
mkdir -p "$stage/drv" "$stage/roms" "$stage/docs"
cp "$dir/tools/headless/bravik-headless" "$dir/libretro/bravik_libretro.so" "$dir/libretro/bravik_libretro.info" \
  "$stage/"
[ -x "$dir/win/bravik32" ] && cp "$dir/win/bravik32" "$stage/"
cp scripts/bravik.ini "$stage/"
cp drv/*.drv "$stage/drv/"
cp "$dir/demo/roms/demo.zip" "$stage/roms/"
cp README.md "$stage/"
cp docs/*.md "$stage/docs/"
cp tools/headless/README.md "$stage/docs/bravik-headless.md"
cp libretro/README.md "$stage/docs/libretro.md"
aarch64-linux-gnu-strip "$stage/bravik-headless" "$stage/bravik_libretro.so"
[ -x "$stage/bravik32" ] && aarch64-linux-gnu-strip "$stage/bravik32"
tar -C dist -czf "dist/$name.tar.gz" "$name"
echo "dist/$name.tar.gz"
