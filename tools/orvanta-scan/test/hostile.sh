#!/usr/bin/env bash
# Hostile input for the real orvanta-scan: deep trees under a small stack, and whatever else a
# tester would throw at it from a shell.
# Usage: hostile.sh ORVANTA-SCAN
set -uo pipefail
scan=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0
export LC_ALL=C.UTF-8

pass() { echo "ok: $1"; }
fail() { echo "FAIL: $1"; failures=$((failures + 1)); }

# expect NAME STATUS STDOUT STDERR COMMAND...: runs the command and compares all three exactly.
expect() {
  local name=$1 status=$2
  printf '%s' "$3" >want-out
  printf '%s' "$4" >want-err
  shift 4
  "$@" >got-out 2>got-err
  local got=$? ok=1
  [ "$got" -eq "$status" ] || { echo "$name: exit status $got, expected $status"; ok=0; }
  cmp -s want-out got-out || { echo "$name: standard output differs:"; diff want-out got-out | head -n 20 | cut -c1-200 | cat -A; ok=0; }
  cmp -s want-err got-err || { echo "$name: standard error differs:"; diff want-err got-err | cut -c1-200 | cat -A; ok=0; }
  if [ "$ok" -eq 1 ]; then pass "$name"; else fail "$name"; fi
}

# A tree 1,000 folders deep, with files before and after the next folder at every hundredth
# level, walked under a stack of 256 KiB: the same order and the same link rules as a shallow
# walk.
deep_tree() {
  local path=deep want_out="" tail="" level
  mkdir deep
  for ((level = 0; level < 1000; level++)); do
    if ((level % 100 == 0)); then
      : >"$path/a.ai"
      : >"$path/z.eps"
      ln -s .. "$path/up.ai"            # a link to a folder: not followed
      ln -s z.eps "$path/link.eps"      # a link to a file: inspected
      want_out+="$path/a.ai"$'\t不明\t不明\n'
      tail="$path/link.eps"$'\t不明\t不明\n'"$path/z.eps"$'\t不明\t不明\n'"$tail"
    fi
    path+=/d
    mkdir "$path"
  done
  : >"$path/bottom.ai"
  want_out+="$path/bottom.ai"$'\t不明\t不明\n'"$tail"
  expect "a tree 1,000 folders deep under a 256 KiB stack" 0 "$want_out" "" \
    bash -c 'ulimit -s 256 && exec "$1" -r deep' _ "$scan"
}
deep_tree

echo "$failures failure(s)"
[ "$failures" -eq 0 ]
