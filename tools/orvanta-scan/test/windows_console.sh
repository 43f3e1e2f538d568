#!/usr/bin/env bash
# orvanta-scan.exe on a console under Wine, in a Japanese locale: script(1) gives Wine a terminal,
# which Wine makes the program's console; the Japanese texts must arrive whole.
# Usage: windows_console.sh WINE-RUN PREFIX ORVANTA-SCAN.EXE
set -u
wine_run=$1 prefix=$2 scan=$3
command -v script >/dev/null || { echo "skipped: script(1) is not installed"; exit 0; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'no header here' >"$work/none.eps"
shown=$(LC_ALL=ja_JP.UTF-8 timeout 60 script -qec "'$wine_run' '$prefix' '$scan' '$work/none.eps'; echo \"status \$?\"" /dev/null </dev/null)
shown=${shown//$'\r'/}
if [[ "$shown" == *none.eps*不明*不明*"status 0"* ]]; then  # the console shows tabs as blanks
  echo "ok: Japanese on a console"
else
  echo "FAIL: Japanese on a console; it showed:"
  printf '%s\n' "$shown" | cat -A | head -n 10
  exit 1
fi
