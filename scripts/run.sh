#!/usr/bin/env bash
# Installs what is missing, builds, prepares the run folder run/ (settings,
# driver files, ROM archives) and starts the program there.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh release
run=run
mkdir -p "$run/drv" "$run/roms"
[ -f "$run/bravik.ini" ] || cp scripts/bravik.ini "$run/bravik.ini"
for driver in drv/*.drv; do
  [ -e "$driver" ] && cp "$driver" "$run/drv/"
done
if [ -d build/demo/roms ]; then
  for archive in build/demo/roms/*.zip build/demo/roms/*.elf build/demo/roms/*.map; do
    [ -e "$archive" ] && cp "$archive" "$run/roms/"
  done
fi
cd "$run"
exec ../build/desktop/bravik32 "$@"
