#!/usr/bin/env bash
# Starts the real program on a virtual X server and checks what the X server sees of it: the
# window's title and client size, the texts the boxes show (copied out as a user would), and
# the exit code after the window is asked to close.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if [ "${1:-}" != "--inside" ]; then
  exec "$here/../../cmake/own-display" 1024x768x24 bash "$0" --inside "$@"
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
# The clipboard is first handed to an empty owner, so that a copy that did not happen reads as
# an empty text, never as the previous box's. That owner (xclip) stays in the background until
# the program takes the clipboard over, so it must not hold this function's output open. The
# text is read as soon as the program owns the clipboard (within 5 s): a loaded machine may act
# on the keys later than any fixed pause.
copy_focused() {
  xclip -selection clipboard -i /dev/null >/dev/null
  xdotool key --clearmodifiers ctrl+a ctrl+c
  local text=""
  for _ in $(seq 1 50); do
    text=$(xclip -selection clipboard -o 2>/dev/null) || true
    [ -n "$text" ] && break
    sleep 0.1
  done
  printf '%s' "$text"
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
# The program is this shell's own child, so wait returns exactly when it ends. (Polling its
# process number instead cannot tell it from an unreaped or a new process with the same number.)
# A watchdog stops it if closing the window did not, and first notes whether the window is gone.
# On a machine loaded far beyond its processors the toolkit was seen, about once in ten runs, to
# leave a close request unanswered for seconds while idle (the window still shown, the program
# waiting for events) and to act on one sent later; while the window still shows, the request is
# sent again every 4 s, and the run says so.
verdict=$(mktemp) resent=$(mktemp)
(
  for _ in 1 2 3 4; do
    sleep 4
    xwininfo -id "$window" 2>/dev/null | grep -q 'Map State: IsViewable' || continue
    echo "the window still showed: the close request sent again" >>"$resent"
    /usr/bin/python3 "$here/close_window.py" "$window"
  done
  sleep 4
  if xwininfo -id "$window" >/dev/null 2>&1; then echo "the window is still there"; else
    echo "the window went away, the process stayed"; fi >"$verdict"
  kill -TERM "$pid" 2>/dev/null
) >/dev/null 2>&1 &
watchdog=$!
status=0
wait "$pid" || status=$?
kill "$watchdog" 2>/dev/null || true
cat "$resent" >&2
rm -f "$resent"
if [ -s "$verdict" ]; then
  fail "the program did not end after its window was closed: $(cat "$verdict"; rm -f "$verdict")"
fi
rm -f "$verdict"
trap - EXIT
[ "$status" -eq 0 ] || fail "exit code $status"
echo "window '$title' $geometry showed '$version' / '$creator' and exited with 0"
