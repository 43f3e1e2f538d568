#!/usr/bin/env bash
# orvanta-scan.exe -r under Wine: folder links (the host's links, which Wine shows as reparse
# points) are not walked, so a loop of them ends; a file below a path longer than 260 units is
# read; a folder that cannot be listed gets the system's reason; a folder mounted inside itself
# is a loop.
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

# A folder mounted inside itself (a bind mount of the host): Wine shows the mount point as a
# reparse point, as Windows shows a folder mounted in a folder, so it is left alone like a link
# and the files are inspected once. Mounting needs root; Wine's server, which opens the files,
# runs outside any namespace of this test, so the mount is the host's, made in the test's own
# folder and undone on the way out.
if [ "$(id -u)" -ne 0 ]; then
  echo "skip: a folder mounted inside itself: no right to mount (needs root)"
else
  mkdir -p bound/loop
  printf '%s' "$header" >bound/one.ai
  if mount --bind bound bound/loop; then
    trap 'umount "$work/bound/loop" 2>/dev/null; rm -rf "$work"' EXIT
    got=$(timeout 60 "$wine_run" "$prefix" "$scan" -r -j 1 bound 2>err; echo "status $?")
    umount bound/loop
    want="bound\\one.ai"$'\t'"Adobe Illustrator(R) 24.0"$'\t'"24.1.2"$'\n'"status 0"
    want_err=""
    got_err=$(cat err)
    if [ "${got//$'\r'/}" != "$want" ] || [ "${got_err//$'\r'/}" != "$want_err" ]; then
      echo "FAIL: a folder mounted inside itself"
      printf '%s\n' "$got" "$got_err" | head -n 10 | cut -c1-200
      failures=$((failures + 1))
    else
      echo "ok: a folder mounted inside itself"
    fi
  else
    echo "FAIL: a folder mounted inside itself: mount --bind failed"
    failures=$((failures + 1))
  fi
fi

exit $((failures > 0))
