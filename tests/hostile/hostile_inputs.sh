#!/usr/bin/env bash
# One hostile input through bravik-headless in a run folder like the one
# scripts/run.sh makes (bravik.ini, drv/demo.drv, roms/demo.zip), and what the
# emulator must make of it: a clear message, nothing lost, nothing written
# where it must not be, no hang and no sanitizer report.
#   hostile_inputs.sh RUNNER ROMSET SOURCE INPUTS WORK CASE
# INPUTS is the folder make_hostile_inputs.py filled at build time (the
# 100 MB driver is made here, when its case runs; PYTHON names the
# interpreter, python3 by default). Exit status 0 passed, 1 failed (an input
# that cannot be prepared too), 77 skipped (needs root or a mount).
set -u
runner=$1 romset=$2 source=$3 inputs=$4 work=$5 case=$6
python=${PYTHON:-python3}
# A sanitizer report must not pass for the exit status 1 of a refused load.
export ASAN_OPTIONS="detect_leaks=0:exitcode=86"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:exitcode=87"
run="$work/$case"
# What the runner prints is kept outside the run folder, which may be a full disk.
printed="$work/$case.printed"
input=""
file=""
as_nobody=""
mount_point=""

fail() {
  echo "FAIL: $case: $*"
  exit 1
}
skip() {
  echo "SKIP: $case: $*"
  exit 77
}
cleanup() {
  if [ -n "$mount_point" ]; then
    umount "$mount_point" 2>/dev/null
    rmdir "$mount_point" 2>/dev/null
  fi
}
trap cleanup EXIT

# Copies what a case needs; a copy that fails fails the case at once.
put() {
  cp "$1" "$2" || fail "cannot prepare the case: cannot copy $1 to $2"
}
# A hostile input the build made, by its name, into file.
input() {
  [ -f "$inputs/$1" ] || fail "cannot prepare the case: $inputs/$1 is missing (the build's hostile_inputs target makes it)"
  file="$inputs/$1"
}

folder() {
  rm -rf "$run"
  mkdir -p "$run/drv" "$run/roms" "$(dirname "$printed")" || fail "cannot make $run"
  printf 'Frameskip 0\nuseSwap no\ndebugMode no\nDrvdir drv/\nRomdir roms/\n' >"$run/bravik.ini" ||
    fail "cannot write $run/bravik.ini"
  put "$source/drv/demo.drv" "$run/drv/"
  put "$romset" "$run/roms/demo.zip"
}

# A build without the sanitizers runs under a 1 GiB address-space limit, so
# that inflating a bomb in full, or any other unbounded allocation, fails the
# case instead of only costing time (the sanitizers need the address space).
# Under qemu-aarch64 the limit holds for the emulator and the program in it.
memory_limit() {
  # Wine reserves more address space than that when it starts: a Windows
  # build's cases run without the limit.
  if grep -qs wine-run "$runner"; then
    echo unlimited
  elif ldd "$runner" 2>/dev/null | grep -q 'libasan\|libclang_rt.asan' || nm "$runner" 2>/dev/null | grep -q __asan_init; then
    echo unlimited
  else
    echo 1048576
  fi
}

# Runs the demo for the given frames; sets rc, out (standard output, the
# progress marks as #) and err (standard error: the message boxes).
play() {
  local frames=$1 limit
  limit=$(memory_limit)
  (
    cd "$run" || exit 90
    ulimit -v "$limit"
    timeout 60 $as_nobody "$runner" --frames "$frames" ${input:+--input "$input"} demo >"$printed.out" 2>"$printed.err"
  )
  rc=$?
  out=$(tr '\376' '#' <"$printed.out")
  err=$(cat "$printed.err")
}

status() {
  [ "$rc" -eq "$1" ] || fail "exit status $rc, expected $1
stdout: $out
stderr: $err"
}
says() {
  grep -qF -- "$2" <<<"${!1}" || fail "$1 lacks '$2':
${!1}"
}
never_says() {
  if grep -qF -- "$2" <<<"${!1}"; then fail "$1 holds '$2':
${!1}"; fi
}
first_bytes() { xxd -p -l 8 "$1"; }

# The archive in place of the demo's; the driver as it is.
archive() {
  folder
  input "$1"
  put "$file" "$run/roms/demo.zip"
  play 5
}
# The driver in place of the demo's.
driver() {
  folder
  input "$1"
  put "$file" "$run/drv/demo.drv"
  play 5
}
# The demo's high-score record (50000) as demo.EPM.
record_50000() {
  input epm-record-score-50000.EPM
  put "$file" "$1"
}

need_root() {
  [ "$(id -u)" -eq 0 ] || skip "needs root ($1)"
}

# The demo's high-score record: 'B' 'D', the score in BCD, the sum of bytes 0-5.
record_1000() {
  printf 'BD\0\0\x10\0\x96' >"$1"
  head -c 121 /dev/zero | tr '\0' '\377' >>"$1"
}
# Inserts a coin, starts, fires and flies right: the run ends with a new high
# score, which the game writes into its EEPROM.
new_high_score_input() {
  printf '100 F3 down\n102 F3 up\n130 F1 down\n132 F1 up\n140 X down\n140 RIGHT down\n171 RIGHT up\n1301 X up\n' \
    >"$run/play.input"
  input=play.input
}

case "$case" in
  zip_truncated_name)
    # Names cut to 254 characters end in the ROM's name; the whole names do not.
    archive zip-name-truncated-to-254-false-match.zip
    status 1
    says err "Not found: bdemo.g1"
    says out "bdemo.g1 [Not found]"
    ;;
  zip_data_descriptor)
    archive zip-infozip-streamed-data-descriptor.zip
    status 0
    never_says out "Error"
    ;;
  zip_empty_member)
    archive zip-zero-length-member-says-not-found.zip
    status 1
    says err "Bad size: bdemo.g1"
    says out "bdemo.g1 [Bad size]"
    never_says out "[Not found]"
    ;;
  zip_empty_archive)
    archive zip-empty-says-span-disks.zip
    status 1
    says out "Error in zipfile: the archive holds no files"
    never_says out "span disks"
    ;;
  zip_impossible_local_sizes)
    archive zip-false-not-enough-memory.zip
    status 1
    says out "Error in zipfile: the local header of file bdemo.g1 gives 4294967295 bytes of data, more than the archive holds"
    never_says out "Not enough memory"
    ;;
  zip_bomb_4gib_member)
    archive zip-deflate-bomb-4GiB-member.zip
    status 0
    ;;
  zip_bomb_6x1gib)
    archive zip-deflate-bomb-6x1GiB.zip
    status 0
    ;;
  zip_directory_size_zero)
    archive fuzz_zip_reader-ubsan-null-memcpy-cdsize0.zip
    status 1
    says out "bdemo.g1 [Not found]"
    ;;
  driver_rom_name_escapes_romdir)
    driver drv-romname-escapes-romdir.drv
    status 1
    says err "Erreur: This [graphics] line names a ROM file that is not a plain file name:"
    says err "LOADROM ../../../../../../../../../../etc/hostname 1 0"
    ;;
  driver_negative_image_size)
    driver drv-negative-image-size-allocates-4GiB.drv
    status 1
    says err "Erreur: This [graphics] line holds a negative number:"
    says err "[graphics] IMAGE -10000"
    never_says out "Allocating"
    ;;
  driver_100mb_of_tokens)
    folder
    "$python" "$source/tests/hostile/make_hostile_inputs.py" --romset "$romset" --driver "$source/drv/demo.drv" \
      "$run/drv" drv-100MB-program-tokens.drv || fail "cannot prepare the case: the 100 MB driver was not made"
    mv "$run/drv/drv-100MB-program-tokens.drv" "$run/drv/demo.drv" || fail "cannot prepare the case: no 100 MB driver"
    [ "$(stat -c %s "$run/drv/demo.drv")" -gt 104857600 ] || fail "cannot prepare the case: the driver is not 100 MB"
    play 5
    rm -f "$run/drv/demo.drv"
    status 1
    says err "Erreur: The driver file 'drv/demo.drv' is larger than 1024 KB: it is no driver file and was not read"
    ;;
  driver_fifo)
    folder
    rm "$run/drv/demo.drv"
    mkfifo "$run/drv/demo.drv"
    play 5
    status 1
    says err "Erreur: The driver 'demo' does not exists or cannot be opened"
    ;;
  rom_fifo)
    # A FIFO named like a ROM file is no plain file: the archive has the ROM.
    folder
    mkfifo "$run/roms/bdemo.g1"
    play 5
    status 0
    ;;
  eeprom_unreadable)
    need_root "chown and setpriv"
    ! grep -qs wine-run "$runner" || skip "Wine runs only as the user its prefix belongs to"
    command -v setpriv >/dev/null || skip "needs setpriv"
    folder
    record_50000 "$run/demo.EPM"
    chown -R nobody:nogroup "$run" || fail "cannot prepare the case: chown"
    chmod 000 "$run/demo.EPM"
    as_nobody="setpriv --reuid=65534 --regid=65534 --clear-groups"
    play 60
    status 0
    says err "Message: The EEPROM file 'demo.EPM' cannot be read (Permission denied): it is left as it is, and high scores will not be saved for this run."
    cmp -s "$run/demo.EPM" "$inputs/epm-record-score-50000.EPM" || fail "demo.EPM changed: $(first_bytes "$run/demo.EPM")"
    [ "$(stat -c %a "$run/demo.EPM")" = 0 ] || fail "demo.EPM's mode changed"
    grep -qF "high scores will not be saved for this run." "$run/bravik.log" || fail "the message log does not say it"
    ;;
  eeprom_read_only)
    folder
    record_50000 "$run/demo.EPM"
    chmod 444 "$run/demo.EPM"
    play 60
    status 0
    says err "Message: The EEPROM file 'demo.EPM' is read-only: its contents are used, but high scores will not be saved for this run."
    cmp -s "$run/demo.EPM" "$inputs/epm-record-score-50000.EPM" || fail "demo.EPM changed"
    ;;
  eeprom_wrong_size)
    # Another game's or another emulator's file: neither taken nor cut to a record.
    folder
    head -c 1000000 /dev/zero | tr '\0' '\001' >"$run/demo.EPM" || fail "cannot prepare the case: demo.EPM"
    play 60
    status 0
    says err "Message: The EEPROM file 'demo.EPM' is 1000000 bytes long, not the 128 bytes of an EEPROM record: it is left as it is, and high scores will not be saved for this run."
    [ "$(stat -c %s "$run/demo.EPM")" = 1000000 ] || fail "demo.EPM was cut to $(stat -c %s "$run/demo.EPM") bytes"
    [ "$(tr -d '\001' <"$run/demo.EPM" | wc -c)" = 0 ] || fail "demo.EPM changed"
    grep -qF "is 1000000 bytes long" "$run/bravik.log" || fail "the message log does not say it"
    ;;
  eeprom_folder)
    folder
    mkdir "$run/demo.EPM"
    play 5
    status 0
    says err "Message: The EEPROM file 'demo.EPM' is not a regular file (a folder, FIFO or device): it is left as it is, and high scores will not be saved for this run."
    [ -d "$run/demo.EPM" ] || fail "the folder is gone"
    ;;
  eeprom_fifo)
    folder
    mkfifo "$run/demo.EPM"
    play 5
    status 0
    says err "is not a regular file (a folder, FIFO or device)"
    [ -p "$run/demo.EPM" ] || fail "the FIFO is gone"
    ;;
  eeprom_link)
    # A linked EEPROM file is saved to the file it points to; the link stays.
    ! grep -qs wine-run "$runner" || skip "Wine shows a Unix link as the file it leads to, never as a link"
    folder
    mkdir "$run/saves"
    record_1000 "$run/saves/demo.EPM"
    ln -s saves/demo.EPM "$run/demo.EPM"
    new_high_score_input
    play 1400
    status 0
    [ -L "$run/demo.EPM" ] || fail "the link was replaced"
    bytes=$(first_bytes "$run/saves/demo.EPM")
    [ "${bytes:0:4}" = 4244 ] && [ "${bytes:4:8}" != 00001000 ] || fail "the new high score is not in the linked file: $bytes"
    ;;
  eeprom_full_disk)
    need_root "mount"
    # Wine opens no file for writing on a full disk, not even one that is
    # there (it stores the file's DOS attributes with it), so the run would
    # stop at its log; the Windows form of a failed write is a unit test.
    ! grep -qs wine-run "$runner" || skip "Wine opens no file for writing on a full disk"
    mount_point=$(mktemp -d /tmp/bravik-full-XXXXXX)
    mount -t tmpfs -o size=64k tmpfs "$mount_point" 2>/dev/null || {
      rmdir "$mount_point"
      mount_point=""
      skip "cannot mount a small tmpfs"
    }
    work=$mount_point
    run=$mount_point/run
    folder
    record_1000 "$run/demo.EPM"
    new_high_score_input
    dd if=/dev/zero of="$mount_point/filler" bs=1k count=100 2>/dev/null
    play 1400
    status 1
    says err "Message: The EEPROM file 'demo.EPM' could not be written (No space left on device): the high scores of this run are not saved; the file keeps what it held before."
    [ "$(first_bytes "$run/demo.EPM")" = 42440000100096ff ] || fail "the old record is damaged: $(first_bytes "$run/demo.EPM")"
    [ ! -e "$run/demo.EPM.tmp" ] || fail "the temporary file was left"
    ;;
  eeprom_temporary_link)
    folder
    victim="$work/$case-victim.txt"
    echo victim >"$victim"
    ln -s "$victim" "$run/demo.EPM.tmp"
    play 5
    status 0
    [ "$(cat "$victim")" = victim ] || fail "the save wrote through the link"
    [ -f "$run/demo.EPM" ] && [ ! -L "$run/demo.EPM" ] || fail "demo.EPM is no plain file"
    [ "$(stat -c %s "$run/demo.EPM")" = 128 ] || fail "demo.EPM does not hold 128 bytes"
    [ ! -e "$run/demo.EPM.tmp" ] || fail "demo.EPM.tmp is still there"
    rm -f "$victim"
    ;;
  eeprom_refused_load)
    driver drv-negative-image-size-allocates-4GiB.drv
    status 1
    [ ! -e "$run/demo.EPM" ] || fail "a refused load created demo.EPM"
    ;;
  *)
    fail "unknown case"
    ;;
esac
echo "ok: $case"
