#!/usr/bin/env bash
# Hostile input for the real orvanta-scan: special files, deep trees under a small stack, and
# whatever else a tester would throw at it from a shell.
# Usage: hostile.sh ORVANTA-SCAN UNESCAPE (the program that reads the tool's escaped texts back)
set -uo pipefail
scan=$(realpath "$1")
unescape=$(realpath "$2")
source "$(dirname "${BASH_SOURCE[0]}")/expect.sh"
export LC_ALL=C.UTF-8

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

# Names and headers with every byte value. check-output.py reads the tool's output back: it
# undoes the escaping of text lines with the tool's own inverse (UNESCAPE), parses every JSON
# line, and fails on any byte that could drive a terminal.
cat >check-output.py <<'EOF'
import base64, json, os, re, subprocess, sys

def unescape_all(shown):
    """The bytes each shown text stands for (a name's bytes, or UTF-8 text), read back by the
    tool's own inverse of its escaping; None for one that is nothing the escaping writes."""
    if not shown:
        return []
    answer = subprocess.run([unescape], input=b"".join(s + b"\n" for s in shown),
                            stdout=subprocess.PIPE, check=True).stdout.split(b"\n")[:-1]
    if len(answer) != len(shown):
        sys.exit("%s gave %d lines for %d" % (unescape, len(answer), len(shown)))
    return [None if a == b"-" else bytes.fromhex(a.decode()) for a in answer]

def is_utf8(raw):
    try:
        raw.decode("utf-8")
        return True
    except UnicodeDecodeError:
        return False

def unsafe(raw):
    """Whatever in raw output could drive a terminal: bytes that are not UTF-8, controls."""
    text = raw.decode("utf-8", "surrogateescape")
    return [hex(ord(c)) for c in text
            if (ord(c) < 0x20 and c not in "\t\n") or 0x7F <= ord(c) <= 0x9F or 0xDC80 <= ord(c) <= 0xDCFF]

mode, folder, unescape = sys.argv[1], sys.argv[2].encode(), sys.argv[3]
out = open("got-out", "rb").read()
err = open("got-err", "rb").read()
problems = unsafe(out) + unsafe(err)
names = {os.path.join(folder, n) for n in os.listdir(folder)}
seen = set()
text_lines = []   # the text lines' fields, read back together below
for line in out.split(b"\n")[:-1]:
    if mode == "json":
        record = json.loads(line)      # every line is one valid JSON object
        # Bytes that are not UTF-8 become U+FFFD in the path's text; its exact bytes are beside it.
        exact = record["pathBytes"]
        path = base64.b64decode(exact, validate=True) if exact is not None else record["path"].encode()
        if path not in names - seen or (exact is None) != is_utf8(path) or path.decode("utf-8", "replace") != record["path"]:
            problems.append("json line %r" % line)
            continue
        seen.add(path)
        if os.path.exists(path):
            expected = open(path, "rb").read().split(b"\n")[1][11:].decode("utf-8", "replace")
            if record["found"] is not True or record["fileVersion"] != expected:
                problems.append("json line %r, expected version %r" % (line, expected))
        elif record["error"] != "ファイル %s は開けません。 No such file or directory " % (
                os.path.abspath(path).decode("utf-8", "replace")):
            problems.append("json error %r" % line)
    else:
        line.decode("utf-8")           # every line is UTF-8
        fields = line.split(b"\t")
        if len(fields) != 3:
            problems.append("text line %r" % line)
        else:
            text_lines.append((line, fields))
error_lines = []  # each line with its shown path and the shown absolute path in its message
for line in err.split(b"\n")[:-1]:
    line.decode("utf-8")
    # path: ファイル /absolute/path は開けません。 reason
    shown, _, message = line.partition(b": ")
    absolute = re.match("ファイル (.*) は開けません。 ".encode(), message)
    if absolute:
        error_lines.append((line, shown, absolute.group(1)))
    else:
        problems.append("error line %r" % line)
read_back = iter(unescape_all([f for _, fields in text_lines for f in fields[:2]] +
                              [t for _, shown, absolute in error_lines for t in (shown, absolute)]))
for line, fields in text_lines:
    path, version = next(read_back), next(read_back)
    if path not in names:
        problems.append("text line %r" % line)
        continue
    seen.add(path)
    expected = open(path, "rb").read().split(b"\n")[1][11:].decode("utf-8", "replace")
    if version != expected.encode("utf-8", "surrogatepass"):
        problems.append("text version %r, expected %r" % (fields[1], expected))
for line, _, _ in error_lines:
    path, absolute = next(read_back), next(read_back)
    if path not in names or absolute != os.path.abspath(path):
        problems.append("error line %r" % line)
    seen.add(path)
if seen != names:
    problems.append("not reported: %r" % sorted(names - seen))
print("\n".join(map(str, problems)))
sys.exit(1 if problems else 0)
EOF

every_byte() {
  mkdir names headers
  local byte hex name
  for ((byte = 1; byte < 256; byte++)); do
    ((byte == 0x2F)) && continue          # the solidus separates names
    printf -v hex '%02x' "$byte"
    printf -v name "names/n\\x$hex.ai"
    printf '%%!PS-Adobe-3.0\n%%%%Creator: v\n%%%%AI8_CreatorVersion: 1\n' >"$name"
  done
  # Dangling links: the open failure's message repeats the name inside.
  ln -s missing $'names/gone\e]2;x\a\x9b\xff.ai'
  ln -s missing $'names/gone\n\t\\.eps'
  # Headers: every byte a line can hold (not NUL, CR, LF), forty to a file.
  local from to
  for ((from = 1; from < 256; from += 40)); do
    to=$((from + 39 < 255 ? from + 39 : 255))
    {
      printf '%%!PS-Adobe-3.0\n%%%%Creator: '
      for ((byte = from; byte <= to; byte++)); do
        ((byte == 10 || byte == 13)) && continue
        printf -v hex '%02x' "$byte"
        printf "\\x$hex"
      done
      printf '\n%%%%AI8_CreatorVersion: 1\n'
    } >"headers/h$from.eps"
  done
  for mode in text json; do
    local option=""
    [ "$mode" = json ] && option=--json
    for folder in names headers; do
      "$scan" $option "$folder"/* >got-out 2>got-err
      if python3 check-output.py "$mode" "$folder" "$unescape" >problems; then
        pass "$mode output of $folder with every byte value reads back, nothing raw reaches the terminal"
      else
        fail "$mode output of $folder with every byte value:"; head -n 10 problems
      fi
    done
  done
}
every_byte

# A file name that looks like an option, with a terminal title sequence in it, picked up by a
# glob: the usage error shows it escaped.
usage_error_name() {
  mkdir glob && cd glob || return
  touch -- $'-\e]2;PWNED\a.ai'
  expect "an unknown option made of a hostile name is shown escaped" 2 "" \
    "orvanta-scan: unrecognised option '-\\u001b]2;PWNED\\u0007.ai'"$'\nUsage: orvanta-scan [OPTION]... PATH...\nTry \'orvanta-scan --help\' for more information.\n' \
    bash -c '"$1" *.ai' _ "$scan"
  cd ..
}
usage_error_name

# A file without a header: the window's 不明 in the text output, nulls in JSON.
no_header() {
  printf 'no header here' >plain.eps
  expect "a file without a header: 不明 in text, found false and nulls in JSON" 0 \
    $'plain.eps\t不明\t不明\n{"path":"plain.eps","pathBytes":null,"entry":null,"entryBytes":null,"found":false,"fileVersion":null,"creatorVersion":null,"error":null,"errorKind":null}\n' "" \
    bash -c '"$1" plain.eps && "$1" --json plain.eps' _ "$scan"
}
no_header

# The real program under address-space limits from far too little to enough: at every limit it
# either cannot start at all (the loader or the C++ runtime fails before main, as its --version
# shows at the same limit), or gives each file its line, or the out-of-memory line for that file,
# or the fixed out-of-memory line; never an abort, never another answer.
# A locale that is not installed is no shortage of memory: the C locale's answer, as always.
missing_locale() {
  printf '%%!PS-Adobe-3.0\n%%%%Creator: \xe4\xbd\x9c\n%%%%AI8_CreatorVersion: 1\n' >kanji.ai
  expect "a locale that is not installed decodes as ASCII, with the C locale's texts" 1 \
    $'kanji.ai\t\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\t1\n' "gone.ai: ファイル $work/gone.ai は開けません。 No such file or directory "$'\n' \
    env LC_ALL=xx_YY.UTF-8 "$scan" kanji.ai gone.ai
}
missing_locale

memory_sweep() {
  if ldd "$scan" 2>/dev/null | grep -q libasan; then
    echo "skipped: the address-space sweep (AddressSanitizer reserves more address space than any limit)"
    return
  fi
  printf '%%!PS-Adobe-3.0\n%%%%Creator: \xe4\xbd\x9c\xe5\x9b\xb3 2.0\n%%%%AI8_CreatorVersion: 2.0\n' >sweep.ai
  local good=$'sweep.ai\t作図 2.0\t2.0' gone="gone.ai: ファイル $work/gone.ai は開けません。 No such file or directory "
  local nomemory="メモリが足りません" kb status line judged=0 unstarted=0 bad=0
  for ((kb = 2000; kb <= 16000; kb += kb < 9000 ? 10 : 100)); do
    if ! { (ulimit -v "$kb" && exec "$scan" --version) >/dev/null 2>&1; } 2>/dev/null; then
      unstarted=$((unstarted + 1))
      continue
    fi
    judged=$((judged + 1))
    (ulimit -v "$kb" && exec "$scan" sweep.ai gone.ai) >got-out 2>got-err
    status=$?
    local ok=1
    [ "$status" -eq 1 ] || ok=0   # gone.ai always fails
    while IFS= read -r line; do
      # The header decoded as ASCII (U+FFFD for its Japanese) would be another answer.
      [ "$line" = "$good" ] || ok=0
    done <got-out
    while IFS= read -r line; do
      case "$line" in
        "$gone" | "sweep.ai: $nomemory" | "gone.ai: $nomemory" | "orvanta-scan: $nomemory") ;;
        *) ok=0 ;;
      esac
    done <got-err
    if [ "$ok" -eq 0 ]; then
      bad=$((bad + 1))
      echo "at ${kb} KiB: exit status $status"; head -c 300 got-out got-err; echo
    fi
  done
  echo "address-space sweep: $judged limits judged, $unstarted too small to start"
  if [ "$bad" -eq 0 ] && [ "$judged" -gt 0 ]; then
    pass "under every address-space limit: the answer, the out-of-memory line or no start"
  else
    fail "address-space sweep: $bad limits went wrong"
  fi
}
memory_sweep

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

# Deeper than any whole path may be long (3,000 levels, 6,000 bytes), made and read from inside,
# with few descriptors to spare: the walk opens each folder from the one above it.
deeper_than_a_path() {
  local header=$'%!PS-Adobe-3.0\n%%Creator: Adobe Illustrator(R) 24.0\n%%AI8_CreatorVersion: 24.1.2\n'
  # Made from inside, one level at a time: a shell's cd would look at the whole path each time.
  python3 -c '
import os, sys
os.mkdir("deeper")
os.chdir("deeper")
for _ in range(3000):
    os.mkdir("d")
    os.chdir("d")
open("bottom.ai", "w").write(sys.argv[1])' "$header" || { fail "the 3,000-level tree could not be made"; return; }
  local path
  path=deeper$(printf '/d%.0s' $(seq 3000))/bottom.ai
  expect "a tree 3,000 folders deep, its path longer than PATH_MAX, with 64 descriptors" 0 \
    "$path"$'\tAdobe Illustrator(R) 24.0\t24.1.2\n' "" \
    bash -c 'ulimit -n 64 && exec "$1" -r -j 1 deeper' _ "$scan"
  expect "the same tree with jobs" 0 "$path"$'\tAdobe Illustrator(R) 24.0\t24.1.2\n' "" \
    bash -c 'ulimit -n 64 && exec "$1" -r -j 4 deeper' _ "$scan"
  rm -rf deeper
}
deeper_than_a_path

# Folder links that make a loop: the walk ends, and the one file is inspected once.
link_loop() {
  mkdir loop
  : >loop/one.ai
  ln -s . loop/a
  ln -s . loop/b
  ln -s .. loop/up
  expect "a loop of folder links" 0 $'loop/one.ai\t不明\t不明\n' "" timeout 10 "$scan" -r loop
}
link_loop

# A folder mounted inside itself (as root, in a mount namespace of its own): the same folder as
# one above it, reported once as a loop; its files are inspected once.
mount_loop() {
  mkdir -p bound/loop
  : >bound/one.ai
  if ! unshare -m true 2>/dev/null; then
    echo "skip: a folder mounted inside itself: no right to mount (needs root)"
    return
  fi
  expect "a folder mounted inside itself" 1 $'bound/one.ai\t不明\t不明\n' $'bound/loop: File system loop detected\n' \
    timeout 20 unshare -m sh -c 'mount --bind bound bound/loop && exec "$1" -r bound' _ "$scan"
}
mount_loop

finish
