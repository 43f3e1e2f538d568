#!/usr/bin/env bash
# Starts the real program where no display can be opened: a display that does not answer, an
# unknown window-system platform, and none at all. Each time it must say so in one line on
# standard error and exit with 1, never abort inside the toolkit.
set -uo pipefail
program=$1
fail() { echo "FAIL: $*" >&2; exit 1; }

# A display number that no X server on this machine answers to.
number=4999
while [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; do number=$((number + 1)); done

check() {
  local name=$1; shift
  local err status
  err=$(env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY -u DISPLAY "$@" "$program" 2>&1 >/dev/null)
  status=$?
  [ "$status" -eq 1 ] || fail "$name: exit code $status, standard error: $err"
  [ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] || fail "$name: more than one line: $err"
  case "$err" in orvanta:\ *display*) ;; *) fail "$name: '$err'" ;; esac
  echo "$name: exit 1, '$err'"
}

check "display that does not answer" DISPLAY=":$number"
check "unknown platform" QT_QPA_PLATFORM=nonesuch
check "no display at all"
