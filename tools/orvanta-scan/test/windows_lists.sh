#!/usr/bin/env bash
# orvanta-scan.exe --files-from under Wine: the list opened as every path the tool opens, in its
# literal long form (a list deeper than MAX_PATH) and never a device: the device namespace, a
# device's name, and the host's /dev/zero (which never ends) refused with the reason a drawing
# of the device namespace gets, after the arguments' answers; standard input still read.
# Usage: windows_lists.sh WINE-RUN PREFIX ORVANTA-SCAN.EXE SAMPLE.AI
set -u
wine_run=$1 prefix=$2 scan=$3 sample=$4
. "$(dirname "$0")/expect.sh"
windows() { printf 'Z:%s' "${1//\//\\}"; }  # the Windows name of a path of this system
run() {  # ARGUMENT...: prints the output, standard error into err; the tool's exit status
  LC_ALL=ja_JP.UTF-8 timeout 30 "$wine_run" "$prefix" "$scan" "$@" >"$work/out" 2>"$work/err" </dev/null
  local status=$?
  tr -d '\r' <"$work/out"
  return "$status"
}
tab=$'\t'
cp "$sample" "$work/a.ai"
answer="$(windows "$work/a.ai")${tab}Adobe Illustrator(R) 24.0${tab}24.1.2"

deep=$work
for i in $(seq 1 12); do deep=$deep/folder-with-a-long-name-$i; done
mkdir -p "$deep"
windows "$work/a.ai" >"$deep/list"
list=$(windows "$deep/list")
[ "${#list}" -gt 260 ] || { echo "FAIL: the list's name is not longer than MAX_PATH"; exit 1; }
check "a list deeper than MAX_PATH" "$answer" "$(run --files-from "$list")"

# The reason a name of the device namespace gets as a drawing.
run '\\.\x.eps' >/dev/null
device_reason=$(tr -d '\r' <"$work/err")
device_reason=${device_reason##*は開けません。 }
device_reason=${device_reason% }
# The library's message keeps the system text's closing "。"; the tool's own lines end without it.
device_reason=${device_reason%。}
[ -n "$device_reason" ] || { echo "FAIL: no reason for a drawing of the device namespace"; exit 1; }
for device in '\\.\NUL' 'NUL' 'Z:\dev\zero' '\\?\pipe\list'; do
  got=$(run "$(windows "$work/a.ai")" --files-from "$device")
  status=$?
  check "$device: the argument's answer before the list" "$answer" "$got"
  check "$device: exit status 1" 1 "$status"
  check "$device refused as a device" "orvanta-scan: パスのリスト $device を読めません: $device_reason" "$(tr -d '\r' <"$work/err")"
done

got=$(windows "$work/a.ai" | LC_ALL=ja_JP.UTF-8 timeout 30 "$wine_run" "$prefix" "$scan" --files-from - 2>"$work/err" | tr -d '\r')
check "standard input read as the list" "$answer" "$got"
[ "$failures" -eq 0 ]
