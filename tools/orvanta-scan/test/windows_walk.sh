#!/usr/bin/env bash
# orvanta-scan.exe -r under Wine: folder links (the host's links, which Wine shows as reparse
# points) are not walked, so a loop of them ends; a file below a path longer than 260 units is
# read; a folder that cannot be listed gets the system's reason.
# Usage: windows_walk.sh WINE-RUN PREFIX ORVANTA-SCAN.EXE
set -u
wine_run=$1 prefix=$2 scan=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
header=$'%!PS-Adobe-3.0\r\n%%Creator: Adobe Illustrator(R) 24.0\r\n%%AI8_CreatorVersion: 24.1.2\r\n'
failures=0

mkdir -p tree/loop/sub
printf '%s' "$header" >tree/loop/one.ai
ln -s . tree/loop/a
ln -s .. tree/loop/sub/up
long=$(printf 'l%.0s' $(seq 120))
mkdir -p "tree/$long/$long/$long"
printf '%s' "$header" >"tree/$long/$long/$long/deep.eps"
want="tree\\$long\\$long\\$long\\deep.eps"$'\t'"Adobe Illustrator(R) 24.0"$'\t'"24.1.2"$'\r'$'\n'
want+="tree\\loop\\one.ai"$'\t'"Adobe Illustrator(R) 24.0"$'\t'"24.1.2"$'\r'$'\n'
got=$(timeout 60 "$wine_run" "$prefix" "$scan" -r -j 1 tree 2>err; echo "status $?")
want+="status 0"
# Wine's console may end lines in CR LF; only the lines' texts count.
if [ "${got//$'\r'/}" != "${want//$'\r'/}" ]; then
  echo "FAIL: the walk with a loop of links and a long path"
  diff <(printf '%s\n' "${want//$'\r'/}") <(printf '%s\n' "${got//$'\r'/}") | head -n 10 | cut -c1-200
  cat err
  failures=$((failures + 1))
else
  echo "ok: the walk with a loop of links and a long path"
fi

exit $((failures > 0))
