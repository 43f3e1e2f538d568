#!/usr/bin/env bash
# Drags files from another program onto the real window over XDND, as a user would with the
# mouse, and checks what the window shows afterwards: the boxes' texts copied out, the box's text
# read through the accessibility bus as a screen reader reads it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ "${1:-}" = "--bus" ]; then
  shift
  exec dbus-run-session -- bash "$0" --inside "$@"
fi
if [ "${1:-}" != "--inside" ]; then
  exec "$here/../../cmake/own-display" 700x450x24 bash "$0" --bus "$@"
fi
shift
program=$1 source_program=$2 examples=$3
fail() { echo "FAIL: $*" >&2; exit 1; }
unset QT_QPA_PLATFORM
# Qt speaks to the accessibility bus, which comes up first, so that the program finds it at start.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
/usr/bin/python3 -c 'import pyatspi; pyatspi.Registry.getDesktop(0)'

"$program" & app=$!
trap 'kill $app ${src:-} 2>/dev/null || true' EXIT
window=$(timeout 20 xdotool search --sync --onlyvisible --name 'ファイルバージョン確認' | head -1) || fail "no window"

drag() {
  "$source_program" "$@" > /tmp/xdnd-source.$$ & src=$!
  timeout 20 xdotool search --sync --onlyvisible --name 'drag source' > /dev/null || fail "no drag source"
  xdotool mousemove 100 350 mousedown 1
  sleep 0.3
  for step in 1 2 3 4 5 6; do xdotool mousemove $((100 + step * 35)) $((350 - step * 50)); sleep 0.1; done
  xdotool mousemove 300 50; sleep 0.3; xdotool mousemove 305 55; sleep 0.3
  xdotool mouseup 1
  sleep 1
  kill "$src" 2>/dev/null || true
  wait "$src" 2>/dev/null || true
  cat /tmp/xdnd-source.$$; rm -f /tmp/xdnd-source.$$
}
copy_box() {
  xdotool windowfocus --sync "$window"; sleep 0.2
  xclip -selection clipboard -i /dev/null >/dev/null  # its background owner must not hold $(...) open
  for _ in $(seq 1 "$1"); do xdotool key Tab; sleep 0.1; done
  xdotool key --clearmodifiers ctrl+a ctrl+c; sleep 0.3
  xclip -selection clipboard -o 2>/dev/null || true
  xdotool key shift+Tab shift+Tab shift+Tab 2>/dev/null; sleep 0.1
}

result=$(drag "$examples/sample.eps")
[ "$result" = "drop accepted" ] || fail "single drop: $result"
creator=$(copy_box 2)
[ "$creator" = "8" ] || fail "creator version box shows '$creator'"

result=$(drag "$examples/sample.ai" "$examples/sample.eps")
[ "$result" = "drop accepted" ] || fail "double drop: $result"
timeout 5 xdotool search --sync --onlyvisible --name '^Orvanta$' >/dev/null || fail "no box for several files"
box_text=$(/usr/bin/python3 "$here/read_box.py" Orvanta) || fail "box for several files: $box_text"
[ "$box_text" = "ファイルは一度に１つのみドロップしてください" ] || fail "the box for several files reads '$box_text'"
echo "XDND: one file scanned (creator '$creator'), several files refused with a box that reads '$box_text'"
