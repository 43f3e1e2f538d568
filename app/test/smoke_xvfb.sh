#!/usr/bin/env bash
# Starts the real program on a virtual X server and checks what the X server sees of it: the
# window's title and client size, the texts the boxes show (copied out as a user would), and
# the exit code after the window is asked to close.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if [ "${1:-}" != "--inside" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" --inside "$@"
fi
shift
program=$1 sample=$2 screenshot=${3:-}
caption='Illustrator®ファイルのファイルバージョン確認'
fail() { echo "FAIL: $*" >&2; exit 1; }

unset QT_QPA_PLATFORM
"$program" "$sample" &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT

window=$(timeout 20 xdotool search --sync --onlyvisible --name 'ファイルバージョン確認' | head -1) ||
  fail "no window appeared"
title=$(xprop -id "$window" _NET_WM_NAME | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p')
[ "$title" = "$caption" ] || fail "title is '$title'"
if xwininfo -root -tree | grep -q '"Orvanta'; then fail "a window carries the title Orvanta"; fi
geometry=$(xwininfo -id "$window" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
[ "$geometry" = "621x127" ] || fail "client size is $geometry"

# The scan runs on the first tick; then copy each box's text the way a user would.
sleep 1
copy_focused() {
  xclip -selection clipboard -i /dev/null
  xdotool key --clearmodifiers ctrl+a ctrl+c
  sleep 0.3
  xclip -selection clipboard -o 2>/dev/null || true
}
xdotool windowfocus --sync "$window"
sleep 0.3
fn=$(copy_focused)
xdotool key Tab; sleep 0.2
version=$(copy_focused)
xdotool key Tab; sleep 0.2
creator=$(copy_focused)
[ "$fn" = "$sample" ] || fail "file name box shows '$fn'"
[ "$version" = "Adobe Illustrator(R) 24.0" ] || fail "file version box shows '$version'"
[ "$creator" = "24.1.2" ] || fail "creator version box shows '$creator'"

if [ -n "$screenshot" ]; then import -window root -crop 640x160+0+0 "$screenshot"; fi

/usr/bin/python3 "$here/close_window.py" "$window"
status=0
timeout 10 tail --pid="$pid" -f /dev/null || fail "the program did not end after its window was closed"
wait "$pid" || status=$?
trap - EXIT
[ "$status" -eq 0 ] || fail "exit code $status"
echo "window '$title' $geometry showed '$version' / '$creator' and exited with 0"
