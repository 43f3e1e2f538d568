#!/usr/bin/env bash
# Starts the real program on a virtual X server with a session bus and the accessibility bus,
# and reads its window back through AT-SPI, as a screen reader would.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ "${1:-}" = "--bus" ]; then
  shift
  exec dbus-run-session -- bash "$0" --inside "$@"
fi
if [ "${1:-}" != "--inside" ]; then
  exec "$here/../../cmake/own-display" 1024x768x24 bash "$0" --bus "$@"
fi
shift
program=$1 sample=$2
unset QT_QPA_PLATFORM
# Qt speaks to the accessibility bus when a screen reader asks for it; here no screen reader runs.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
# The accessibility bus and its registry come up first, so that the program finds them at start.
/usr/bin/python3 -c 'import pyatspi; pyatspi.Registry.getDesktop(0)'
"$program" "$sample" & pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
/usr/bin/python3 "$here/accessibility_check.py" "$sample" "Adobe Illustrator(R) 24.0" "24.1.2" \
  '*.aiファイル又は*.epsファイルをドラッグドロップしてください'
