#!/usr/bin/env bash
# Runs a Windows program under Debian's Wine in a private prefix:
#   scripts/wine-run.sh WINE_DIR PROGRAM.exe [ARGUMENTS...]
# WINE_DIR holds the prefix, a HOME and a runtime folder of its own, so the
# run never reads or writes the user's ~/.wine or session. The first run in
# an empty WINE_DIR makes the prefix with wineboot (under a lock, so that
# programs started at once wait for that one boot) and writes the seconds it
# took to WINE_DIR/wineboot.txt. No session bus and no display reach Wine,
# unless BRAVIK_WINE_DISPLAY names one (the desktop's test gives its Xvfb).
# Wine runs without address-space randomization: Debian's Wine has no
# preloader to keep its fixed addresses free, and a program whose libraries
# happened to land there died at its start ("failed to map the shared user
# data") now and then.
set -euo pipefail
wine_dir=$1
shift
mkdir -p "$wine_dir"
wine_dir="$(cd "$wine_dir" && pwd)"
wine=$(command -v wine64 || command -v wine || true)
[ -n "$wine" ] || { echo "wine-run: wine64 is not installed (package wine64)" >&2; exit 127; }

export WINEPREFIX="$wine_dir/prefix" HOME="$wine_dir/home" XDG_RUNTIME_DIR="$wine_dir/runtime"
export XDG_CONFIG_HOME="$wine_dir/home/.config" XDG_DATA_HOME="$wine_dir/home/.local/share"
export XDG_CACHE_HOME="$wine_dir/home/.cache"
export WINEDEBUG="${BRAVIK_WINEDEBUG:--all}" WINEARCH=win64
# No Mono or Gecko installer, no menu entries or file associations made in HOME.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY DISPLAY
if [ -n "${BRAVIK_WINE_DISPLAY:-}" ]; then export DISPLAY="$BRAVIK_WINE_DISPLAY"; fi
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR" 2>/dev/null || true

if [ ! -f "$wine_dir/booted" ]; then
  (
    flock 9
    if [ ! -f "$wine_dir/booted" ]; then
      start=$(date +%s.%N)
      setarch "$(uname -m)" -R "$wine" wineboot --init >"$wine_dir/wineboot.log" 2>&1 || { cat "$wine_dir/wineboot.log" >&2; exit 1; }
      wineserver -w 2>/dev/null || true
      echo "$start $(date +%s.%N)" | awk '{printf "%.1f\n", $2 - $1}' >"$wine_dir/wineboot.txt"
      touch "$wine_dir/booted"
    fi
  ) 9>"$wine_dir/boot.lock"
fi
# The prefix's server stays 30 s after its last program (Wine's own wait is
# 3 s): a program that starts just as an idle server ends is refused by it
# ("wine client error: recvmsg: Connection reset by peer"), which tests
# that start one program after another would meet now and then. While a
# server runs, this one ends at once.
#
# The first program of a server's life also starts Wine's own service
# processes (winedevice.exe and the like), and they keep that program's
# standard output and error open until the server ends: a caller reading
# the program's output through a pipe (ctest's discovery of the tests, a
# test capturing a run) would wait the 30 s out. So the services are started
# here, under a lock, by a program whose output is nowhere, whenever no
# server of this prefix is running yet.
server_running() {
  local pid
  for pid in $(pgrep -f wineserver 2>/dev/null); do
    if { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX"; then
      return 0
    fi
  done
  return 1
}
(
  flock 9
  if ! server_running; then
    # (not handing them the lock either, or the next run would wait for them)
    wineserver -p30 </dev/null >/dev/null 2>&1 9>&- || true
    setarch "$(uname -m)" -R "$wine" cmd.exe /c exit </dev/null >/dev/null 2>&1 9>&- || true
  fi
) 9>"$wine_dir/start.lock"
wineserver -p30 </dev/null >/dev/null 2>&1 || true
exec setarch "$(uname -m)" -R "$wine" "$@"
