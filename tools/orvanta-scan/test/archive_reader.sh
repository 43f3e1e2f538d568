#!/usr/bin/env bash
# -z's archive reader is a module the program loads from its own place for the first archive:
# a run without archives never maps it (nor the compression libraries it brings), a run with one
# does, and a program whose module is missing or is not its own reports each archive with one
# clear text, in the user's language, and inspects everything else.
# Usage: archive_reader.sh ORVANTA-SCAN EXAMPLES-FOLDER ARCHIVE-READER
set -uo pipefail
scan=$(realpath "$1") examples=$(realpath "$2") reader=$(realpath "$3")
source "$(dirname "${BASH_SOURCE[0]}")/expect.sh"
export LC_ALL=C.UTF-8 LANGUAGE=

cp "$examples/sample.ai" drawing.ai
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1], "w").write(sys.argv[2], "in.ai")' art.zip drawing.ai
answer=$'Adobe Illustrator(R) 24.0\t24.1.2'

# What the dynamic loader opens, by name: the module and the libraries only it needs.
loaded() {
  LD_DEBUG=files LD_DEBUG_OUTPUT="$PWD/ld" "$@" >/dev/null 2>&1
  cat ld.* 2>/dev/null | grep -o 'file=[^ ]*' | sort -u
  rm -f ld.*
}
without=$(loaded "$scan" drawing.ai art.zip)
if grep -qE 'orvanta-scan-archives|libarchive|libz\.|libzstd|liblzma|libbz2|libnettle' <<<"$without"; then
  fail "a run without -z loads the archive reader: $without"
else
  pass "a run without -z loads no archive reader"
fi
with=$(loaded "$scan" -z art.zip)
if grep -q 'orvanta-scan-archives\.so' <<<"$with" && grep -q 'libz\.' <<<"$with"; then
  pass "-z on an archive loads the reader"
else
  fail "-z on an archive does not load the reader: $with"
fi
expect "-z with the reader" 0 "art.zip"$'\t'"$answer"$'\tin.ai\n' "" "$scan" -z art.zip

# The same program elsewhere, with the build's texts beside it but no reader of its own.
build=$(dirname "$(dirname "$scan")")
mkdir -p moved/bin
cp "$scan" moved/bin/
ln -s "$build/share" moved/share
module=$(realpath --relative-to="$build" "$reader")
missing="$PWD/moved/bin/../$module: cannot open shared object file: No such file or directory"
expect "reader missing" 1 \
  "drawing.ai"$'\t'"$answer"$'\n' \
  "art.zip: archives cannot be opened: the archive reader did not load: $missing"$'\n' \
  "$PWD/moved/bin/orvanta-scan" -z art.zip drawing.ai
expect "reader missing, in Japanese" 1 \
  "drawing.ai"$'\t'"$answer"$'\n' \
  "art.zip: アーカイブを開けません。アーカイブを読む部品を読み込めませんでした: $missing"$'\n' \
  env LC_ALL=ja_JP.UTF-8 "$PWD/moved/bin/orvanta-scan" -z art.zip drawing.ai
expect "reader missing, --json" 1 \
  '{"path":"art.zip","pathBytes":null,"entry":null,"entryBytes":null,"found":false,"fileVersion":null,"creatorVersion":null,"error":"archives cannot be opened: the archive reader did not load: '"$missing"'","errorKind":"EFOpenError"}'$'\n' \
  "" "$PWD/moved/bin/orvanta-scan" -z --json art.zip

# A library in the reader's place that is not it: refused by what it lacks, not called.
mkdir -p "moved/$(dirname "$module")"
zlib=$(ldconfig -p | grep -o '/[^ ]*/libz\.so\.1$' | head -n 1)
cp "$zlib" "moved/$module"
expect "not the reader" 1 "" \
  "art.zip: archives cannot be opened: the archive reader did not load: $PWD/moved/bin/../$module: not the archive reader of this orvanta-scan"$'\n' \
  "$PWD/moved/bin/orvanta-scan" -z art.zip
finish
