#!/usr/bin/env bash
# Installs what is missing, builds, prepares the run folder and starts the
# program there.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh release
run=run
mkdir -p "$run"
[ -f "$run/bravik.ini" ] || cp scripts/bravik.ini "$run/bravik.ini"
cd "$run"
exec ../build/control/bravik32 "$@"
