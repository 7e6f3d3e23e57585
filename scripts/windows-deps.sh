#!/usr/bin/env bash
# Builds the libraries of the Windows port from Debian's own source packages
# with mingw-w64, once, into a cache folder:
#   scripts/windows-deps.sh DIR      (scripts/build-windows.sh gives build-windows/deps)
# DIR/prefix then holds SDL2 (SDL2.dll and its import library), Dear ImGui
# with its SDL2 backends, libpng, libsamplerate and GoogleTest (static), their
# pkg-config files, and DIR/prefix/licences the copyright file of each source
# package. zlib is Debian's libz-mingw-w64-dev. A prefix whose stamp names the
# same source versions is reused as it is.
#
# The sources come through `apt-get source`; when the machine's apt has no
# deb-src entry, one is added beside its Debian sources (the same archives,
# suites and keys), which needs root (sudo otherwise).
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir="$PWD"
deps="$(mkdir -p "$1" && cd "$1" && pwd)"
prefix="$deps/prefix"
toolchain="$source_dir/cmake/toolchains/x86_64-w64-mingw32.cmake"
sources=(libsdl2 imgui libpng1.6 libsamplerate)
jobs="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# A deb-src stanza for each deb one of the machine's Debian sources has.
add_source_entries() {
  local added=""
  for list in /etc/apt/sources.list.d/*.sources; do
    [ -f "$list" ] || continue
    [[ "$list" == */bravik32-deb-src.sources ]] && continue
    grep -q '^Types:.*\bdeb\b' "$list" && grep -qi '^URIs:.*debian' "$list" || continue
    sed 's/^Types:.*$/Types: deb-src/' "$list" | $SUDO tee /etc/apt/sources.list.d/bravik32-deb-src.sources >/dev/null
    added=yes
    break
  done
  if [ -z "$added" ] && [ -f /etc/apt/sources.list ] && grep -q '^deb ' /etc/apt/sources.list; then
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list | $SUDO tee /etc/apt/sources.list.d/bravik32-deb-src.list >/dev/null
    added=yes
  fi
  [ -n "$added" ] || { echo "windows-deps: no Debian source list to add deb-src entries beside" >&2; exit 1; }
  echo "windows-deps: added deb-src entries for the machine's Debian sources"
  $SUDO apt-get update -qq
}

# The versions apt-get source fetches (the names of their .dsc files).
versions() {
  for name in "${sources[@]}"; do
    apt-get source --print-uris -qq --only-source "$name" 2>/dev/null | awk '$2 ~ /\.dsc$/ {print $2}'
  done
}

if ! apt-cache showsrc --only-source libsamplerate 2>/dev/null | grep -q '^Version:'; then
  add_source_entries
fi
stamp="$(versions | tr '\n' ' ')googletest-$(dpkg-query -W -f='${Version}' googletest)"
if [ -f "$prefix/.stamp" ] && [ "$(cat "$prefix/.stamp")" = "$stamp" ]; then
  echo "windows-deps: reusing $prefix ($stamp)"
  exit 0
fi
echo "windows-deps: building $stamp into $prefix"
start=$(date +%s)
rm -rf "$deps/src" "$deps/build" "$prefix"
mkdir -p "$deps/src" "$deps/build" "$prefix/licences"
(cd "$deps/src" && apt-get source -qq --only-source "${sources[@]}" >"$deps/src/apt-get-source.log" 2>&1) || {
  cat "$deps/src/apt-get-source.log" >&2
  exit 1
}
unpacked() { find "$deps/src" -maxdepth 1 -type d -name "$1-*" | head -1; }

# cmake_package NAME SOURCE [OPTIONS...]: configures, builds and installs into the prefix.
cmake_package() {
  local name=$1 src=$2
  shift 2
  cmake -S "$src" -B "$deps/build/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DBRAVIK_WINDOWS_DEPS="$prefix" -DCMAKE_INSTALL_PREFIX="$prefix" \
    "$@" >"$deps/build/$name.log" 2>&1 || { tail -40 "$deps/build/$name.log" >&2; exit 1; }
  cmake --build "$deps/build/$name" -j "$jobs" >>"$deps/build/$name.log" 2>&1 || {
    tail -40 "$deps/build/$name.log" >&2
    exit 1
  }
  cmake --install "$deps/build/$name" >>"$deps/build/$name.log" 2>&1
}

sdl=$(unpacked libsdl2)
cmake_package sdl2 "$sdl" -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF
cp "$sdl/debian/copyright" "$prefix/licences/SDL2.txt"

png=$(unpacked libpng1.6)
cmake_package libpng "$png" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF
cp "$png/debian/copyright" "$prefix/licences/libpng.txt"

samplerate=$(unpacked libsamplerate)
cmake_package libsamplerate "$samplerate" -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF \
  -DLIBSAMPLERATE_EXAMPLES=OFF
cp "$samplerate/debian/copyright" "$prefix/licences/libsamplerate.txt"

cmake_package googletest /usr/src/googletest -DBUILD_GMOCK=OFF -Dgtest_disable_pthreads=OFF
cp /usr/share/doc/googletest/copyright "$prefix/licences/googletest.txt"

# Dear ImGui has no build of its own for Windows: its core and the SDL2
# backends (platform and SDL_Renderer) as one static library, with stb's
# rectangle packer and font rasteriser from the copies it ships.
imgui=$(unpacked imgui)
imgui_build="$deps/build/imgui"
mkdir -p "$imgui_build" "$prefix/include/imgui/backends"
sdl_flags=$(PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" pkg-config --cflags sdl2)
for file in imgui imgui_draw imgui_tables imgui_widgets imgui_demo backends/imgui_impl_sdl \
  backends/imgui_impl_sdlrenderer; do
  x86_64-w64-mingw32-g++-posix -O2 -std=c++11 -I"$imgui" $sdl_flags -c "$imgui/$file.cpp" \
    -o "$imgui_build/$(basename "$file").o" >>"$imgui_build.log" 2>&1 || { cat "$imgui_build.log" >&2; exit 1; }
done
x86_64-w64-mingw32-ar rcs "$prefix/lib/libimgui.a" "$imgui_build"/*.o
cp "$imgui"/*.h "$prefix/include/imgui/"
cp "$imgui"/backends/imgui_impl_sdl.h "$imgui"/backends/imgui_impl_sdlrenderer.h "$prefix/include/imgui/backends/"
version=$(sed -n 's/^#define IMGUI_VERSION *"\(.*\)"/\1/p' "$imgui/imgui.h")
cat >"$prefix/lib/pkgconfig/imgui.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include/imgui

Name: imgui
Description: Dear ImGui with its SDL2 backends, built for Windows
Version: $version
Requires: sdl2
Libs: -L\${libdir} -limgui -limm32
Cflags: -I\${includedir} -I\${includedir}/backends
EOF
cp "$imgui/debian/copyright" "$prefix/licences/imgui.txt"

cp /usr/share/doc/libz-mingw-w64-dev/copyright "$prefix/licences/zlib.txt"
cp /usr/share/doc/mingw-w64-common/copyright "$prefix/licences/mingw-w64.txt"
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$prefix/licences/gcc-runtime.txt"
echo "$stamp" >"$prefix/.stamp"
echo "windows-deps: built in $(($(date +%s) - start)) s"
