#!/usr/bin/env bash
# Every line of the real orvanta-scan reaches its output whole: several runs writing into one pipe
# that is read in small pieces, and a run ended by SIGTERM in the middle of a walk.
# Usage: whole_lines.sh ORVANTA-SCAN
set -uo pipefail
scan=$(realpath "$1")
source "$(dirname "${BASH_SOURCE[0]}")/expect.sh"
export LC_ALL=C.UTF-8

header=$'%!PS-Adobe-3.0\n%%Creator: Adobe Illustrator(R) 24.0\n%%AI8_CreatorVersion: 24.1.2\n'
# Names of many lengths, up to 200 bytes, so that lines end anywhere in a block of 4,096 bytes.
make_tree() {
  local root=$1 count=$2 i pad
  mkdir -p "$root"
  pad=$(printf '%0200d' 0)
  for ((i = 0; i < count; i++)); do
    printf '%s' "$header" >"$root/$i-${pad:0:$((i * 37 % 190))}.ai"
  done
}

# What a whole line is: a name of the tree, a tab, the two texts, nothing before or after.
torn_lines() {
  grep -a -v -c -E $'^[^\t]*/[0-9]+-0*\\.ai\tAdobe Illustrator\\(R\\) 24\\.0\t24\\.1\\.2$' "$1"
}

several_writers() {
  make_tree tree 3000
  # Six runs at once into one pipe, each over every file; the reader takes 7 bytes at a time,
  # so the pipe stays full and the writers take turns in it.
  { for w in 1 2 3 4 5 6; do "$scan" -q -r -j 3 tree & done; wait; } |
    python3 -c '
import sys
with open(sys.argv[1], "wb") as out:
    while chunk := sys.stdin.buffer.read1(7):
        out.write(chunk)' got
  local lines torn
  lines=$(wc -l <got)
  torn=$(torn_lines got)
  if [ "$lines" -eq 18000 ] && [ "$torn" -eq 0 ]; then
    pass "six writers through one pipe: 18000 whole lines"
  else
    fail "six writers through one pipe: $lines lines, $torn of them torn"
  fi
}

ended_by_sigterm() {
  make_tree big 20000
  local tries status pid
  # Ended once its first lines are out, while it walks; tried again if it finished first.
  for ((tries = 0; tries < 5; tries++)); do
    : >out  # there before the run's own redirection makes it, for the size to be watched
    "$scan" -q -r -j 2 big >out &
    pid=$!
    while [ "$(stat -c %s out)" -lt 20000 ] && kill -0 "$pid" 2>/dev/null; do sleep 0.001; done
    kill -TERM "$pid" 2>/dev/null
    wait "$pid"
    status=$?
    [ "$status" -eq 143 ] && break
  done
  if [ "$status" -ne 143 ]; then
    fail "SIGTERM mid-walk: the run was never caught still walking (status $status)"
    return
  fi
  local size last
  size=$(stat -c %s out)
  last=$(tail -c 1 out | od -An -c | tr -d ' ')
  if [ "$size" -gt 0 ] && [ "$last" = '\n' ] && [ "$(torn_lines out)" -eq 0 ]; then
    pass "SIGTERM mid-walk: $(wc -l <out) whole lines and no part of one"
  else
    fail "SIGTERM mid-walk: $size bytes, last byte '$last', $(torn_lines out) torn lines"
  fi
}

several_writers
ended_by_sigterm
finish
