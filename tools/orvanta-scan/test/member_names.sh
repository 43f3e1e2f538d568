#!/usr/bin/env bash
# The names -z gives archive members, in a Japanese locale (code page 932), the same whichever
# system runs the tool: a zip from Japanese Windows (a name in code page 932, no UTF-8 flag), a
# zip from a Mac (UTF-8 names without the flag, its metadata), a flagged UTF-8 name with
# characters code page 932 lacks, a tar's UTF-8 names (in the header and in a pax record), a tar
# name that is not UTF-8, a 7z's names, and an lzh's names in code page 932 (one with a
# character whose second byte is a backslash, as libarchive's own separators are) and in UTF-8.
# Each name's text and exact bytes are checked in the JSON output. A zip's name flagged as UTF-8
# that is not cannot be read: that member fails, the others are inspected. Where the code page
# cannot decode a Japanese Windows name (C.UTF-8), the text output shows the name's bytes.
# Usage: member_names.sh SAMPLE.AI COMMAND... (COMMAND runs orvanta-scan, e.g. through Wine)
set -u
sample=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work" "$sample" "$(dirname "$(realpath "$0")")" <<'PY' || { echo "FAIL: the archives could not be made"; exit 1; }
import base64, io, json, sys, tarfile
work, sample = sys.argv[1], open(sys.argv[2], 'rb').read()
sys.path.insert(0, sys.argv[3])
import archive_samples

def stored_zip(members):
    """members: (name bytes, utf8 flag) -> a zip of stored copies of the sample."""
    return archive_samples.stored_zip([(name, utf8, sample) for name, utf8 in members])

def tar(names, format):
    """names: bytes -> a tar of copies of the sample, names as those bytes."""
    buffer = io.BytesIO()
    with tarfile.open(fileobj=buffer, mode='w', format=format, encoding='utf-8', errors='surrogateescape') as t:
        for name in names:
            info = tarfile.TarInfo(name.decode('utf-8', 'surrogateescape'))
            info.size = len(sample)
            t.addfile(info, io.BytesIO(sample))
    return buffer.getvalue()

def lzh(names):
    """names: bytes -> a level-0 lha archive of stored (-lh0-) copies of the sample."""
    return archive_samples.stored_lzh([(name, sample) for name in names])

# (archive, name bytes, the text expected, whether the bytes are expected in entryBytes)
cases = [
    ('windows.zip', 'テスト.ai'.encode('cp932'), 'テスト.ai', True),
    ('windows.zip', 'ｶﾀｶﾅ.eps'.encode('cp932'), 'ｶﾀｶﾅ.eps', True),
    ('mac.zip', '図面/見積.ai'.encode(), '図面/見積.ai', False),
    ('flagged.zip', '🙂 café.eps'.encode(), '🙂 café.eps', False),
    ('names.tar', '図面/テスト.eps'.encode(), '図面/テスト.eps', False),
    ('names.tar', b'\x83e.ai', '\ufffde.ai', True),
    ('pax.tar', 'é🙂/長い名前.ai'.encode(), 'é🙂/長い名前.ai', False),
    # lha separates folders with a backslash; its names are given with slashes.
    ('names.lzh', '図面\\表.ai'.encode('cp932'), '図面/表.ai', True),
    ('names.lzh', 'ソース.eps'.encode('cp932'), 'ソース.eps', True),
    ('names.lzh', '見積\\図面.ai'.encode(), '見積/図面.ai', False),
]
open(f'{work}/windows.zip', 'wb').write(stored_zip([(c[1], False) for c in cases if c[0] == 'windows.zip']))
# A Mac's zip: UTF-8 without the flag, and the AppleDouble file beside each file, passed over.
open(f'{work}/mac.zip', 'wb').write(stored_zip([('図面/見積.ai'.encode(), False),
                                                ('__MACOSX/図面/._見積.ai'.encode(), False)]))
open(f'{work}/flagged.zip', 'wb').write(stored_zip([('🙂 café.eps'.encode(), True)]))
open(f'{work}/misflagged.zip', 'wb').write(stored_zip([('テスト.ai'.encode('cp932'), True), (b'a.ai', False)]))
open(f'{work}/names.tar', 'wb').write(tar([c[1] for c in cases if c[0] == 'names.tar'], tarfile.USTAR_FORMAT))
open(f'{work}/pax.tar', 'wb').write(tar([c[1] for c in cases if c[0] == 'pax.tar'], tarfile.PAX_FORMAT))
open(f'{work}/names.lzh', 'wb').write(lzh([c[1] for c in cases if c[0] == 'names.lzh']))
# 7z holds its names in UTF-16; 7z writes this one from the file's own name.
open(f'{work}/図面🙂.ai', 'wb').write(sample)
cases.append(('names.7z', '図面🙂.ai'.encode(), '図面🙂.ai', False))
with open(f'{work}/expected', 'w') as expected:
    for archive, name, text, has_bytes in cases:
        # An lzh's name has its separators as slashes; a backslash that is a character's second
        # byte (表 is 0x95 0x5C) stays.
        shown = text.encode('cp932') if archive.endswith('.lzh') else name
        expected.write(json.dumps([archive, [text], [base64.b64encode(shown).decode() if has_bytes else None]],
                                  ensure_ascii=False) + '\n')
PY
cd "$work" || exit 1
LC_ALL=C.UTF-8 7z a -bd -y names.7z 図面🙂.ai >/dev/null || { echo "FAIL: 7z could not make the sample"; exit 1; }
LC_ALL=ja_JP.UTF-8 timeout 60 "$@" -z --json windows.zip mac.zip flagged.zip names.tar pax.tar names.lzh names.7z \
  >out 2>err </dev/null
status=$?
python3 - <<'PY'
import json, sys
got = []
for line in open('out', encoding='utf-8').read().replace('\r\n', '\n').splitlines():
    record = json.loads(line)
    if not record['found']:
        print(f'FAIL: not the sample\'s answer: {line}')
    got.append(json.dumps([record['path'], record['entry'], record['entryBytes']], ensure_ascii=False))
expected = open('expected', encoding='utf-8').read().splitlines()
if got != expected:
    print('FAIL: the members\' names')
    print('expected:', *expected, sep='\n')
    print('got:', *got, sep='\n')
    sys.exit(1)
print(f'ok: {len(got)} names, their text and their bytes')
PY
names=$?
if [ "$status" -ne 0 ] || [ -s err ]; then
  echo "FAIL: exit status $status, standard error:"; cat err
  exit 1
fi
[ "$names" -eq 0 ] || exit 1

LC_ALL=ja_JP.UTF-8 timeout 60 "$@" -z --json misflagged.zip >out 2>err </dev/null
status=$?
python3 - "$status" <<'PY'
import json, sys
records = [json.loads(line) for line in open('out', encoding='utf-8').read().splitlines()]
ok = (sys.argv[1] == '1' and len(records) == 2 and
      records[0]['entry'] == [''] and records[0]['errorKind'] == 'EDamagedMember' and
      records[0]['error'].startswith('アーカイブの中のファイルの名前が読めません') and
      records[1]['entry'] == ['a.ai'] and records[1]['found'])
print('ok: a name that cannot be read fails its member alone' if ok else
      f'FAIL: a name that cannot be read (exit status {sys.argv[1]}):\n' + open('out', encoding='utf-8').read())
sys.exit(0 if ok else 1)
PY

# Under C.UTF-8 the code page is UTF-8, which a name in code page 932 is not: the text output
# shows the bytes, as for a file name that is not UTF-8, so that it still reads back to them.
# Windows has its ANSI code page instead (1252 for C.UTF-8 under Wine), which decodes these bytes.
case "$1" in *wine-run) exit 0 ;; esac
LC_ALL=C.UTF-8 timeout 60 "$@" -z windows.zip >out 2>err </dev/null
status=$?
tab=$'\t'
expected="windows.zip${tab}Adobe Illustrator(R) 24.0${tab}24.1.2${tab}\\x83e\\x83X\\x83g.ai
windows.zip${tab}Adobe Illustrator(R) 24.0${tab}24.1.2${tab}\\xb6\\xc0\\xb6\\xc5.eps"
got=$(tr -d '\r' <out)
if [ "$status" -eq 0 ] && [ "$got" = "$expected" ]; then
  echo "ok: names the code page cannot decode shown as their bytes"
else
  echo "FAIL: names the code page cannot decode (exit status $status):"; printf '%s\n' "$got"; cat err
  exit 1
fi
