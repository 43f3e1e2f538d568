#!/usr/bin/env bash
# orvanta-scan.exe -z under Wine, in a Japanese locale (code page 932): a zip from Japanese
# Windows (a name in code page 932, no UTF-8 flag), one with a flagged UTF-8 name, a spoilt
# member among good ones, macOS's metadata, a zip inside the zip; a tar.gz, a tar.bz2, a tar.xz,
# a tar.zst and a 7z (LZMA2, 7z's default); CSV's bytes as on Linux.
# Usage: windows_archives.sh WINE-RUN PREFIX ORVANTA-SCAN.EXE SAMPLE.AI
set -u
wine_run=$1 prefix=$2 scan=$3 sample=$4
. "$(dirname "$0")/expect.sh"
python3 - "$work" "$sample" "$(dirname "$(realpath "$0")")" <<'PY'
import sys, io, tarfile
work, sample = sys.argv[1], open(sys.argv[2], 'rb').read()
sys.path.insert(0, sys.argv[3])
from archive_samples import stored_zip

def tar(members, mode):
    buffer = io.BytesIO()
    with tarfile.open(fileobj=buffer, mode=mode, format=tarfile.USTAR_FORMAT) as tar:
        for name, content in members:
            info = tarfile.TarInfo(name); info.size = len(content)
            tar.addfile(info, io.BytesIO(content))
    return buffer.getvalue()

inner = stored_zip([(b'inner.eps', False, sample, False)])
open(f'{work}/order.zip', 'wb').write(stored_zip([
    ('テスト.ai'.encode('cp932'), False, sample, False),
    ('図面.eps'.encode('utf-8'), True, b'no header', False),
    (b'__MACOSX/._a.ai', False, sample, False),
    (b'spoilt.ai', False, sample + b'x' * 1000, True),
    (b'readme.txt', False, b'text', False),
    (b'inner.zip', False, inner, False),
]))
open(f'{work}/nested.zip', 'wb').write(stored_zip([(b'a.ai', False, sample, False),
                                                   (b'inner.zip', False, inner, False)]))
open(f'{work}/order.tgz', 'wb').write(tar([('d/a.ai', sample), ('d/b.txt', b'x')], 'w:gz'))
open(f'{work}/order.tar.bz2', 'wb').write(tar([('b/a.ai', sample), ('b/c.txt', b'x')], 'w:bz2'))
open(f'{work}/order.tar.xz', 'wb').write(tar([('x/a.eps', sample)], 'w:xz'))
open(f'{work}/order.tar', 'wb').write(tar([('z/a.eps', sample)], 'w'))
open(f'{work}/seven.ai', 'wb').write(sample)
PY
cd "$work" || exit 1
7z a -bd -y order.7z seven.ai >/dev/null || { echo "FAIL: 7z could not make the sample"; exit 1; }
zstd -q --rm order.tar -o order.tar.zst || { echo "FAIL: zstd could not make the sample"; exit 1; }
got=$(LC_ALL=ja_JP.UTF-8 timeout 60 "$wine_run" "$prefix" "$scan" -z order.zip order.tgz order.tar.bz2 order.tar.xz \
  order.tar.zst order.7z 2>err </dev/null)
status=$?
tab=$'\t'
check "members' lines, names in their code page" \
"order.zip${tab}Adobe Illustrator(R) 24.0${tab}24.1.2${tab}テスト.ai
order.zip${tab}不明${tab}不明${tab}図面.eps
order.zip${tab}Adobe Illustrator(R) 24.0${tab}24.1.2${tab}inner.zip${tab}inner.eps
order.tgz${tab}Adobe Illustrator(R) 24.0${tab}24.1.2${tab}d/a.ai
order.tar.bz2${tab}Adobe Illustrator(R) 24.0${tab}24.1.2${tab}b/a.ai
order.tar.xz${tab}Adobe Illustrator(R) 24.0${tab}24.1.2${tab}x/a.eps
order.tar.zst${tab}Adobe Illustrator(R) 24.0${tab}24.1.2${tab}z/a.eps
order.7z${tab}Adobe Illustrator(R) 24.0${tab}24.1.2${tab}seven.ai" "${got//$'\r'/}"
err=$(tr -d '\r' <err)
case "$err" in
  "order.zip${tab}spoilt.ai: アーカイブの中のファイルが壊れています"*) echo "ok: the spoilt member fails alone" ;;
  *) echo "FAIL: the spoilt member's line: $err"; failures=$((failures + 1)) ;;
esac
check "exit status 1 for the spoilt member" 1 "$status"
# CSV: the bytes the Linux build writes, rows ending in CR LF, the line feed between the names of
# a nested member's cell kept as it is.
LC_ALL=ja_JP.UTF-8 timeout 60 "$wine_run" "$prefix" "$scan" -z --csv nested.zip >csv 2>err </dev/null
printf '\xEF\xBB\xBFpath,entry,found,fileVersion,creatorVersion,error,errorKind\r\n%s\r\n%s\r\n' \
  'nested.zip,a.ai,true,Adobe Illustrator(R) 24.0,24.1.2,,' \
  "nested.zip,\"inner.zip"$'\n'"inner.eps\",true,Adobe Illustrator(R) 24.0,24.1.2,," >expected.csv
if cmp -s expected.csv csv; then
  echo "ok: --csv writes the same bytes as on Linux"
else
  echo "FAIL: --csv's bytes"; od -c csv | head -20; failures=$((failures + 1))
fi
[ "$failures" -eq 0 ]
