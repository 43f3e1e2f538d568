#!/usr/bin/env bash
# Runs a Windows program under Wine on the caller's display (a virtual X server of the test's own), in a prefix of its own.
# Usage: wine_gui.sh PREFIX PROGRAM [ARGUMENT...]
set -euo pipefail
prefix=$1
shift
export WINEPREFIX=$prefix
export WINEDEBUG="${WINEDEBUG:--all}"
mkdir -p "$prefix"
exec 9>"$prefix.lock"
flock 9
if [ ! -f "$prefix.ready" ]; then
  wineboot -i </dev/null >/dev/null 2>&1 9>&-
  # Without a window manager, windows that Wine leaves to it take seconds to close.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f </dev/null >/dev/null 2>&1 9>&-
  # A Japanese Windows links Tahoma's missing glyphs to MS UI Gothic; Wine has no such font, and
  # IPA P Gothic, made to the measures of Windows' proportional Gothic, stands in for it.
  wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'MS UI Gothic' /t REG_SZ /d IPAPGothic /f \
    </dev/null >/dev/null 2>&1 9>&-
  wineserver -w
  touch "$prefix.ready"
fi
# One server and Wine's own services for this display, started with no output so that they do
# not hold the test's; they all go when the program has ended.
wineserver -p </dev/null >/dev/null 2>&1 9>&- || true
wineboot </dev/null >/dev/null 2>&1 9>&-
trap 'wineserver -k 2>/dev/null || true' EXIT
status=0
wine "$@" 9>&- || status=$?
exit "$status"
