#!/usr/bin/env bash
# Builds the Debian package dist/bravik32_VERSION_ARCH.deb and checks it with
# lintian. A release build with Debian's hardening flags (dpkg-buildflags)
# goes to build-deb/, is installed under /usr into a staging root, stripped,
# its manual pages and changelog compressed as Debian has them, and packed
# with dpkg-deb; the dependencies are those dpkg-shlibdeps finds for the
# shared libraries the programs and the libretro core link.
#   scripts/package-deb.sh [--no-lintian]
# BRAVIK_DEB_BUILD names another build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
lint=yes
case "${1:-}" in
  --no-lintian) lint=no ;;
  "") ;;
  *) echo "usage: scripts/package-deb.sh [--no-lintian]" >&2; exit 2 ;;
esac
bash scripts/setup.sh

version="$(sed -n 's/^constexpr const char\* PROGRAM_VERSION = "\(.*\)";$/\1/p' control/engine.h)"
[ -n "$version" ] || { echo "package-deb: no PROGRAM_VERSION in control/engine.h" >&2; exit 1; }
changelog_version="$(sed -n '1s/^bravik32 (\([^)]*\)).*/\1/p' packaging/changelog)"
if [ "$changelog_version" != "$version" ]; then
  echo "package-deb: packaging/changelog's first entry is $changelog_version, the program is $version" >&2
  exit 1
fi
arch="$(dpkg --print-architecture)"
build="$(realpath -m "${BRAVIK_DEB_BUILD:-build-deb}")"
root="$build/deb-root"
package="dist/bravik32_${version}_${arch}.deb"

echo "== build ($build)"
# The hardening flags of Debian's own packages; the source folder's name is
# kept out of the debugging paths. The display log's header names the build's
# date and time (__DATE__, __TIME__): they are the changelog entry's, so that
# the same sources give the same package, and -Wdate-time is left out.
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
CPPFLAGS="${CPPFLAGS//-Wdate-time/}"
SOURCE_DATE_EPOCH="$(date -d "$(sed -n 's/^ -- .*>  //p' packaging/changelog | head -1)" +%s)"
export SOURCE_DATE_EPOCH
export CFLAGS="$CFLAGS $CPPFLAGS -ffile-prefix-map=$PWD=." CXXFLAGS="$CXXFLAGS $CPPFLAGS -ffile-prefix-map=$PWD=."
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DBRAVIK_WERROR="${BRAVIK_WERROR:-OFF}" >/dev/null
# What the installed tree holds, not the tests.
targets=(bravik-headless oki-encode bravik_icons)
# The list is read whole first: grep -q ends at the first match, and under
# pipefail the build tool cut short by it would count as no match.
known="$(cmake --build "$build" --target help)"
for optional in bravik32 bravik_libretro demo_romset; do
  grep -q "^$optional: " <<<"$known" && targets+=("$optional")
done
cmake --build "$build" --target "${targets[@]}"

echo "== staging root ($root)"
rm -rf "$root"
DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null
core="$(find "$root/usr/lib" -name bravik_libretro.so)"
for program in "$root"/usr/bin/*; do
  strip --strip-unneeded --remove-section=.comment --remove-section=.note "$program"
done
strip --strip-unneeded --remove-section=.comment --remove-section=.note "$core"
chmod 0644 "$core"
gzip -9n "$root"/usr/share/man/man*/*
gzip -9nc packaging/changelog >"$root/usr/share/doc/bravik32/changelog.gz"
# Documents are compressed from 4 KiB up, as Debian's packages have them;
# the copyright file never is.
find "$root/usr/share/doc/bravik32" -type f -name '*.md' -size +4k -exec gzip -9n {} +
find "$root" -type d -exec chmod 0755 {} +

echo "== control file"
meta="$build/deb-meta"
rm -rf "$meta"
mkdir -p "$meta/debian" "$root/DEBIAN"
printf 'Source: bravik32\n\nPackage: bravik32\nArchitecture: any\n' >"$meta/debian/control"
depends="$(cd "$meta" && dpkg-shlibdeps -O -e"$root/usr/bin/bravik32" -e"$root/usr/bin/bravik-headless" \
  -e"$root/usr/bin/oki-encode" -e"$core" 2>"$build/dpkg-shlibdeps.log" | sed -n 's/^shlibs:Depends=//p')"
[ -n "$depends" ] || { cat "$build/dpkg-shlibdeps.log" >&2; echo "package-deb: dpkg-shlibdeps found nothing" >&2; exit 1; }
installed_size="$(du -sk --apparent-size "$root/usr" | cut -f1)"
maintainer="${BRAVIK_MAINTAINER:-$(sed -n 's/^ -- \(.*>\)  .*/\1/p' packaging/changelog | head -1)}"
cat >"$root/DEBIAN/control" <<EOF
Package: bravik32
Version: $version
Architecture: $arch
Maintainer: $maintainer
Installed-Size: $installed_size
Depends: $depends
Suggests: retroarch
Section: otherosfs
Priority: optional
Description: emulator of the Capcom CPS-1 and CPS-2 arcade boards
 Bravik32 loads an arcade game's ROM set as a text driver file describes it,
 runs the board's 68000 program and the CPS-1 sound board (a Z80 with a
 YM2151 and an OKI MSM6295), and rebuilds every frame from the board's tile
 layers, sprites and palette, in a window (bravik32) or without one
 (bravik-headless).
 .
 A homebrew demo game is included. The emulator is also a libretro core,
 installed where RetroArch finds its cores.
EOF
(cd "$root" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$root/DEBIAN/md5sums"
chmod 0644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"

echo "== $package"
mkdir -p dist
dpkg-deb --root-owner-group -Zxz --build "$root" "$package" >/dev/null
dpkg-deb --info "$package" | sed -n '/Package:/,/Description:/p'
if [ "$lint" = yes ]; then
  echo "== lintian"
  lintian --fail-on error --tag-display-limit 0 "$package"
  echo "lintian: no error"
fi
