#!/usr/bin/env bash
# Hostile input for the real orvanta-scan: special files, deep trees under a small stack, and
# whatever else a tester would throw at it from a shell.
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
nodev='は開けません。 No such device or address '

# Starts a writer that blocks on the FIFO until a reader comes, and waits until it does block.
start_writer() {
  bash -c 'printf released >"$1"' _ "$1" &
  writer=$!
  local i state=""
  for ((i = 0; i < 1000; i++)); do
    state=$(cat /proc/$writer/wchan 2>/dev/null)
    [ "$state" = wait_for_partner ] && return 0
    sleep 0.01
  done
  echo "the writer on $1 never waited"
  return 1
}

# The writer must still be waiting: our own read releases it and gets its text. Had the scan
# opened the FIFO, the writer would be gone and this read would find no writer (the timeout only
# keeps that failure from hanging the suite).
writer_still_waiting() {
  local got
  got=$(timeout 10 cat "$1")
  wait "$writer"
  [ "$got" = released ]
}

special_files() {
  mkfifo pipe.eps
  if start_writer pipe.eps; then
    expect "a FIFO with a waiting writer is refused" 1 "" "pipe.eps: ファイル $work/pipe.eps $nodev"$'\n' \
      "$scan" pipe.eps
    if writer_still_waiting pipe.eps; then pass "the FIFO's writer is not released"; else fail "the FIFO's writer is not released"; fi
  else
    fail "a FIFO with a waiting writer"
  fi

  # Planted in a tree walked with -r: the FIFO itself and links to it and to devices.
  mkdir planted
  mkfifo planted/pipe.eps
  ln -s pipe.eps planted/link.ai
  ln -s /dev/ptmx planted/ptmx.eps
  ln -s /dev/zero planted/zero.ai
  if start_writer planted/pipe.eps; then
    expect "with -r, FIFOs and links to devices are refused" 1 "" \
      "planted/link.ai: ファイル $work/planted/link.ai $nodev"$'\n'"planted/pipe.eps: ファイル $work/planted/pipe.eps $nodev"$'\n'"planted/ptmx.eps: ファイル $work/planted/ptmx.eps $nodev"$'\n'"planted/zero.ai: ファイル $work/planted/zero.ai $nodev"$'\n' \
      "$scan" -r planted
    if writer_still_waiting planted/pipe.eps; then pass "with -r, the FIFO's writer is not released"; else fail "with -r, the FIFO's writer is not released"; fi
  else
    fail "with -r, a FIFO with a waiting writer"
  fi
}
special_files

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
