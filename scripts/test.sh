#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the release build's
# tests (unit, golden, end-to-end, 68000 vectors), the Debian package checked
# by lintian and its installed tree run, the Linux arm64 port's under
# qemu-aarch64 and the Windows port's under Wine (and their packages), the
# same tests built with clang, the unit tests again under
# AddressSanitizer + UndefinedBehaviorSanitizer, and each fuzz target for a
# short fixed time.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh arm64 windows
export BRAVIK_WERROR=ON
jobs="$(nproc)"

echo "== source checks"
python3 scripts/check_layers.py
python3 scripts/desktop_graph.py
bash scripts/check_format.sh

echo "== release build and tests"
bash scripts/build.sh release
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== Debian package and its installed tree"
bash scripts/package-deb.sh
version="$(sed -n 's/^constexpr const char\* PROGRAM_VERSION = "\(.*\)";$/\1/p' control/engine.h)"
python3 tests/install/installed_tree.py --deb "dist/bravik32_${version}_$(dpkg --print-architecture).deb" \
  --work build-deb/installed --source . all

echo "== Linux arm64 port: build, tests under qemu-aarch64, package"
bash scripts/build-arm64.sh
ctest --test-dir build-arm64 --output-on-failure -j "$jobs" -LE slow
bash tests/ports/package_check.sh arm64 dist/bravik32-linux-arm64.tar.gz

echo "== Windows port: libraries from Debian's sources (built once), build, tests under Wine, package"
bash scripts/build-windows.sh
# Each run boots a Wine prefix of its own, once.
rm -rf build-windows/wine
ctest --test-dir build-windows --output-on-failure -j "$jobs" -LE slow
echo "wineboot of the test prefix: $(cat build-windows/wine/wineboot.txt) s"
# bravik32.exe in a window under Xvfb, alone (a Wine folder of its own).
ctest --test-dir build-windows --output-on-failure -L window
bash tests/ports/package_check.sh windows dist/bravik32-windows-x64.zip build-windows/wine

echo "== clang build and tests"
bash scripts/build.sh clang
ctest --test-dir build-clang --output-on-failure -j "$jobs"

echo "== sanitizer build and unit tests"
bash scripts/build.sh asan
# With leak detection: a block that no one holds at the end of a test fails it.
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" -LE slow

echo "== fuzz targets"
bash scripts/build.sh fuzz
seconds="${BRAVIK_FUZZ_SECONDS:-20}"
for fuzzer in build-fuzz/fuzzers/fuzz_*; do
  [ -x "$fuzzer" ] || continue
  name="$(basename "$fuzzer")"
  corpus="build-fuzz/corpus/$name"
  mkdir -p "$corpus"
  seeds=()
  [ -d "tests/fuzz_seeds/$name" ] && seeds=("tests/fuzz_seeds/$name")
  echo "-- $name (${seconds}s)"
  # Inputs may be as long as the longest seed (at least 4096 bytes) from the
  # start; an input that runs 10 s or asks for one block above 300 MB counts
  # as a failure, as a crash or a sanitizer report does.
  ASAN_OPTIONS=detect_leaks=0 "$fuzzer" -max_total_time="$seconds" -print_final_stats=0 \
    -len_control=0 -timeout=10 -malloc_limit_mb=300 \
    "$corpus" "${seeds[@]}" >"build-fuzz/$name.log" 2>&1 || { tail -50 "build-fuzz/$name.log"; exit 1; }
done
echo "fuzz targets: clean"
