#!/usr/bin/env bash
# Every member's answer under -z equals its extracted file's: the same drawings packed in each
# format, extracted with the format's own tool and inspected as files; the two sets of lines
# (answers, and failures with their texts) must be the same, with --fast too.
# Usage: archive_table.sh ORVANTA-SCAN EXAMPLES-FOLDER [EXTRA-FILES-FOLDER]
set -uo pipefail
scan=$(realpath "$1") examples=$(realpath "$2") extra=${3:+$(realpath "$3")}
here=$(dirname "$(realpath "$0")")
export LC_ALL=C.UTF-8
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0

# The drawings: answers, a header too near the end, the block's lines missing, empty, Japanese.
mkdir -p src/d
cp "$examples/sample.ai" "$examples/sample.eps" "$examples/no-header.eps" src/
printf '%%!PS-Adobe-3.0\n%%%%Creator: \xe4\xbd\x9c\xe5\x9b\xb3 2.0\n%%%%AI8_CreatorVersion: 2.0\n' >src/d/japanese.ai
printf '%%!PS-Adobe-3.0\n%%%%Creator: Tool 1.0\n' >src/d/two-lines.eps
{ head -c 5000 /dev/urandom | tr -d 'P'; printf '%%!PS-Adobe-3.0 near the end\n'; } >src/d/near-end.ai
: >src/d/empty.ai
printf 'not a drawing' >src/d/readme.txt
if [ -n "$extra" ] && [ -d "$extra" ]; then
  # Real files, for a run by hand: copied into the temporary folder only.
  mkdir -p src/extra
  (cd "$extra" && find . -type f \( -iname '*.ai' -o -iname '*.eps' \) -exec cp --parents {} "$work/src/extra/" \;)
fi

# An lha archive of level 0, stored (-lh0-), written here: no lha writer is packaged.
make_lzh() {
  python3 - "$here" "$@" <<'PY'
import os, sys
sys.path.insert(0, sys.argv[1])
from archive_samples import stored_lzh
out, root = sys.argv[2], sys.argv[3]
members = []
for folder, _, files in sorted(os.walk(root)):
    for name in sorted(files):
        path = os.path.join(folder, name)
        members.append((os.path.relpath(path, root).replace('/', '\\').encode(), open(path, 'rb').read()))
open(out, 'wb').write(stored_lzh(members))
PY
}

# Each format: how it is made from src/, and how its own tool extracts it into a folder.
formats=(zip-stored zip-deflate 7z tar tar.gz tar.bz2 tar.xz tar.zst lzh)
pack() {  # FORMAT ARCHIVE
  case $1 in
    zip-stored) (cd src && zip -q -0 -r "../$2" .) ;;
    zip-deflate) (cd src && zip -q -9 -r "../$2" .) ;;
    7z) (cd src && 7z a -bd -y "../$2" . >/dev/null) ;;
    tar) tar -cf "$2" -C src . ;;
    tar.gz) tar -czf "$2" -C src . ;;
    tar.bz2) tar -cjf "$2" -C src . ;;
    tar.xz) tar -cJf "$2" -C src . ;;
    tar.zst) tar --zstd -cf "$2" -C src . ;;
    lzh) make_lzh "$2" src ;;
  esac
}
unpack() {  # FORMAT ARCHIVE FOLDER
  mkdir -p "$3"
  case $1 in
    zip-*) unzip -q "$2" -d "$3" ;;
    7z) 7z x -bd -y "-o$3" "$2" >/dev/null ;;
    tar*) tar -xf "$2" -C "$3" ;;
    lzh) (cd "$3" && lha -xq "../$2") ;;
  esac
}
ending() { case $1 in zip-*) echo zip ;; *) echo "$1" ;; esac; }

# Lines of a run, with the archive's or the folder's part taken off, sorted: "member<TAB>answer".
as_files() {  # FOLDER OPTION...
  local folder=$1; shift
  (cd "$folder" && "$scan" "$@" -r . 2>&1 | sed -e 's|^\./||' | LC_ALL=C sort)
}
as_members() {  # ARCHIVE OPTION...
  local archive=$1; shift
  # "archive<TAB>fv<TAB>cv<TAB>member" and "archive<TAB>member: failure" both become member first.
  "$scan" "$@" -z "$archive" 2>&1 | sed -e 's|^[^\t]*\t||' | awk -F'\t' '
    NF >= 3 { name = $NF; sub(/^\.\//, "", name); printf "%s", name; for (i = 1; i < NF; i++) printf "\t%s", $i; print ""; next }
    { sub(/^\.\//, ""); print }' | LC_ALL=C sort
}
# The same lines from the files' run, in that form: "path<TAB>fv<TAB>cv" or "path: failure".
for format in "${formats[@]}"; do
  archive="sample.$(ending "$format")"
  rm -rf "$archive" out
  if ! pack "$format" "$archive" 2>pack.err; then
    echo "FAIL: $format: packing failed: $(cat pack.err)"; failures=$((failures + 1)); continue
  fi
  unpack "$format" "$archive" out 2>unpack.err || { echo "FAIL: $format: extracting failed: $(cat unpack.err)"; failures=$((failures + 1)); continue; }
  for option in "" --fast; do
    files=$(as_files out $option)
    members=$(as_members "$archive" $option)
    if [ -n "$files" ] && [ "$files" = "$members" ]; then
      echo "ok: $format $option: $(printf '%s\n' "$files" | wc -l) members answered as their files"
    else
      echo "FAIL: $format $option: members and extracted files differ"
      diff <(printf '%s\n' "$files") <(printf '%s\n' "$members") | head -20
      failures=$((failures + 1))
    fi
  done
done
[ "$failures" -eq 0 ]
