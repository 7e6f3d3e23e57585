#!/usr/bin/env bash
# Time and peak memory of the load of each of the slowest hostile inputs
# (the deflate bombs, the 100 MB driver, the 4 GiB image size, a driver of
# 1 MB of stray tokens) and of the demo itself, through bravik-headless with
# one frame: the best wall time of N runs and the peak resident memory that
# /usr/bin/time reports. The inputs are the ones the build made for the
# hostile-input tests (BUILD/tests/hostile/inputs, tests/hostile/make_hostile_inputs.py).
#   bench/load/hostile_load.sh [BUILD] [RUNS]     (default build, 10 runs)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
runs=${2:-10}
runner=$build/tools/headless/bravik-headless
inputs=$build/tests/hostile/inputs
[ -d "$inputs" ] || { echo "no $inputs: build the hostile_inputs target first" >&2; exit 2; }
work=$(mktemp -d /tmp/bravik-hostile-load-XXXXXX)
trap 'rm -rf "$work"' EXIT

folder() {
  rm -rf "$work/run"
  mkdir -p "$work/run/drv" "$work/run/roms"
  printf 'Frameskip 0\nuseSwap no\ndebugMode no\nDrvdir drv/\nRomdir roms/\n' >"$work/run/bravik.ini"
  cp drv/demo.drv "$work/run/drv/"
  cp "$build/demo/roms/demo.zip" "$work/run/roms/"
}

measure() {
  local label=$1 best=999999 status=0 start end ms peak
  for _ in $(seq "$runs"); do
    start=$(date +%s%N)
    (cd "$work/run" && "$OLDPWD/$runner" --frames 1 demo >/dev/null 2>&1) && status=0 || status=$?
    end=$(date +%s%N)
    ms=$(((end - start) / 1000000))
    [ "$ms" -lt "$best" ] && best=$ms
  done
  peak=$(cd "$work/run" && { /usr/bin/time -f %M "$OLDPWD/$runner" --frames 1 demo 2>&1 >/dev/null || true; } | tail -1)
  printf '%-34s %6d ms %8d KB   exit %d\n' "$label" "$best" "$peak" "$status"
}

printf '%-34s %9s %11s\n' input "best time" "peak RSS"
folder
measure "demo.zip"
for bomb in zip-deflate-bomb-4GiB-member zip-deflate-bomb-6x1GiB; do
  folder
  cp "$inputs/$bomb.zip" "$work/run/roms/demo.zip"
  measure "$bomb.zip"
done
folder
python3 tests/hostile/make_hostile_inputs.py --romset "$build/demo/roms/demo.zip" --driver drv/demo.drv \
  "$work/run/drv" drv-100MB-program-tokens.drv
mv "$work/run/drv/drv-100MB-program-tokens.drv" "$work/run/drv/demo.drv"
measure "drv-100MB-program-tokens.drv"
folder
cp "$inputs/drv-negative-image-size-allocates-4GiB.drv" "$work/run/drv/demo.drv"
measure "drv-negative-image-size...drv"
folder
python3 - "$work/run/drv/demo.drv" <<'EOF'
import sys
# The largest driver still read: the demo's, with stray [program] tokens up to 1 MB.
text = open(sys.argv[1]).read()
at = text.index("LOADROM16SWAP bdemo.p2 8000 8000") + len("LOADROM16SWAP bdemo.p2 8000 8000")
room = (1 << 20) - len(text) - 1
open(sys.argv[1], "w").write(text[:at] + " " + "x " * (room // 2) + text[at:])
EOF
measure "1 MB of stray [program] tokens"
