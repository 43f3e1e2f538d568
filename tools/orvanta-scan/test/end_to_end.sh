#!/usr/bin/env bash
# Runs the real orvanta-scan on fixture files and checks its standard output, standard error and exit status.
# Usage: end_to_end.sh ORVANTA-SCAN EXAMPLES-FOLDER
set -uo pipefail
scan=$1
examples=$2
source "$(dirname "${BASH_SOURCE[0]}")/expect.sh"

export LC_ALL=C.UTF-8

printf '%%!PS-Adobe-3.0 \r\n%%%%Creator: Adobe Illustrator(R) 24.0\r\n%%%%AI8_CreatorVersion: 24.1.2\r\n%%%%For: (x) ()\r\n' >good.ai
printf '%%!PS-Adobe-3.0\n%%%%Creator: Tool 1.0\n' >two.eps
printf '%%!PS-Adobe-3.0 EPSF-3.0 with no second line at all\n' >one.ai
printf '%%!PS-Adobe-3.0\n%%%%Creator: \xe4\xbd\x9c\xe5\x9b\xb3 2.0\n%%%%AI8_CreatorVersion: 2.0\n' >japanese.ai
cp good.ai $'\xff\xfe.ai'
printf 'plain text' >notes.txt
mkdir -p art/sub art/empty
cp good.ai art/b.AI
cp "$examples/no-header.eps" art/a.eps
cp two.eps art/sub/c.eps
printf 'skipped' >art/sub/readme.txt
ln -s .. art/sub/up.ai

good=$'Adobe Illustrator(R) 24.0\t24.1.2'
refused='not an .ai or .eps file'
line1='リストのインデックスが範囲を超えています (1)'
line2='リストのインデックスが範囲を超えています (2)'

expect "examples" 0 \
  "$examples/sample.ai"$'\tAdobe Illustrator(R) 24.0\t24.1.2\n'"$examples/sample.eps"$'\tAdobe Illustrator(R) 8.0\t8\n'"$examples/no-header.eps"$'\t不明\t不明\n' \
  "" "$scan" "$examples/sample.ai" "$examples/sample.eps" "$examples/no-header.eps"

expect "refusals and failures go to standard error, the run goes on" 1 \
  $'good.ai\t'"$good"$'\n' \
  "notes.txt: $refused"$'\n'"one.ai: $line1"$'\n'"two.eps: $line2"$'\n'"gone.ai: ファイル $work/gone.ai は開けません。 No such file or directory "$'\n' \
  "$scan" notes.txt good.ai one.ai two.eps gone.ai

expect "--fast gives the same answers" 1 \
  $'good.ai\t'"$good"$'\n'"$examples/sample.eps"$'\tAdobe Illustrator(R) 8.0\t8\n'"$examples/no-header.eps"$'\t不明\t不明\n' \
  "two.eps: $line2"$'\n' \
  "$scan" --fast good.ai "$examples/sample.eps" "$examples/no-header.eps" two.eps

expect "json" 1 \
  '{"path":"good.ai","pathBytes":null,"entry":null,"entryBytes":null,"found":true,"fileVersion":"Adobe Illustrator(R) 24.0","creatorVersion":"24.1.2","error":null,"errorKind":null}
{"path":"art/a.eps","pathBytes":null,"entry":null,"entryBytes":null,"found":false,"fileVersion":null,"creatorVersion":null,"error":null,"errorKind":null}
{"path":"two.eps","pathBytes":null,"entry":null,"entryBytes":null,"found":true,"fileVersion":"Tool 1.0","creatorVersion":null,"error":"'"$line2"'","errorKind":"EStringListError"}
{"path":"notes.txt","pathBytes":null,"entry":null,"entryBytes":null,"found":false,"fileVersion":null,"creatorVersion":null,"error":"'"$refused"'","errorKind":"ERefused"}
' "" "$scan" --json good.ai art/a.eps two.eps notes.txt

expect "a name that is not UTF-8: its bytes escaped in text, U+FFFD in JSON beside its exact bytes" 0 \
  '\xff\xfe.ai'$'\t'"$good"$'\n''{"path":"��.ai","pathBytes":"//4uYWk=","entry":null,"entryBytes":null,"found":true,"fileVersion":"Adobe Illustrator(R) 24.0","creatorVersion":"24.1.2","error":null,"errorKind":null}
' "" bash -c '"$1" "$2" && "$1" --json "$2"' _ "$scan" $'\xff\xfe.ai'

expect "recursive walk, sorted, links to folders not followed" 1 \
  $'art/a.eps\t不明\t不明\nart/b.AI\t'"$good"$'\n' \
  "art/sub/c.eps: $line2"$'\n' \
  "$scan" -r art/

expect "combined short options, as getopt takes them" 1 \
  $'art/a.eps\t不明\t不明\nart/b.AI\t'"$good"$'\n' \
  "art/sub/c.eps: $line2"$'\n' \
  "$scan" -rqj2 art/

# A folder that cannot be opened: the walk reports the system's reason, in the user's language
# when its messages are installed. Root passes over permissions unless it gives that power up.
mkdir -p locked/in
chmod 000 locked/in
without_override() {
  if [ "$(id -u)" = 0 ]; then
    setpriv --bounding-set=-dac_override,-dac_read_search -- "$@"
  else
    "$@"
  fi
}
expect "a folder that cannot be opened" 1 "" "locked/in: Permission denied"$'\n' without_override "$scan" -r locked
if [[ "$(LC_ALL=ja_JP.UTF-8 cat does-not-exist 2>&1)" == *そのようなファイル* ]]; then
  expect "a folder that cannot be opened, in Japanese" 1 "" "locked/in: 許可がありません"$'\n' \
    without_override env LC_ALL=ja_JP.UTF-8 "$scan" -r locked
else
  echo "skipped: the C library's Japanese messages are not installed"
fi
chmod 700 locked/in

# On a terminal a walk shows a progress line on standard error and clears it at the end;
# with --quiet, or on a standard error that is not a terminal, it shows none. script(1) gives
# the program a terminal and copies what it shows.
if command -v script >/dev/null; then
  progress_check() {
    local name=$1 want=$2
    shift 2
    # A terminal that takes escape sequences, whatever the terminal type this test was started with.
    TERM=xterm script -qec "$*" /dev/null </dev/null >tty-shown 2>&1
    local shown
    shown=$(<tty-shown)
    local ok=1
    if [ "$want" = shown ]; then
      # Cleared, then the run's summary as its last line.
      [[ "$shown" == *'1 file done, '*' found so far'$'\e[K'* &&
         "$shown" == *$'\r\e[K'"orvanta-scan: 2 files inspected, 1 failed, 1 passed over"$'\r' ]] || ok=0
    else
      [[ "$shown" != *$'\e[K'* && "$shown" != *"files inspected"* ]] || ok=0
    fi
    [[ "$shown" == *"art/sub/c.eps: $line2"* ]] || ok=0
    cmp -s walk-out <(printf 'art/a.eps\t不明\t不明\nart/b.AI\t%s\n' "$good") || ok=0
    if [ "$ok" -eq 1 ]; then
      echo "ok: $name"
    else
      echo "$name: the terminal showed:"
      cat -A tty-shown
      failures=$((failures + 1))
    fi
  }
  progress_check "progress line on a terminal, cleared at the end" shown "'$scan' -r art >walk-out"
  progress_check "no progress line with --quiet" none "'$scan' -r --quiet art >walk-out"
  progress_check "no progress line when standard error is not a terminal" none \
    "'$scan' -r art >walk-out 2>walk-err; cat walk-err"
else
  echo "skipped: script(1) is not installed"
fi

expect "a folder without -r is a refused name, and -r is named" 1 "" \
  "art: $refused"$'\norvanta-scan: art is a folder; -r inspects the .ai and .eps files in it\n' "$scan" art

expect "the header is decoded with the locale's character set" 0 \
  $'japanese.ai\t作図 2.0\t2.0\njapanese.ai\t\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd 2.0\t2.0\n' \
  "" bash -c '"$1" japanese.ai && LC_ALL=C "$1" japanese.ai' _ "$scan"

# Headers written by Windows programs in their system's code page: the locale's language names
# it, the setting overrides it, and a setting that names no usable code page is said and left
# (in English where the messages' locale is C: only the character type decides the code page).
printf '%%!PS-Adobe-3.0\r\n%%%%Title: \x93\xfa\x96\x7b\x8c\xea\x82\xcc\x91\xe8\x96\xbc\x81\x60\r\n%%%%Creator: 1\r\n' >sjis.ai
printf '%%!PS-Adobe-3.0\r\n%%%%Title: \xbc\xf2\xcc\xe5\xd6\xd0\xce\xc4\x88\xd2\r\n%%%%Creator: 1\r\n' >gbk.ai
printf '%%!PS-Adobe-3.0\r\n%%%%Title: \xc1\x63\xc5\xe9\xa4\xa4\xa4\xe5\xf9\xd6\r\n%%%%Creator: 1\r\n' >big5.ai
printf '%%!PS-Adobe-3.0\r\n%%%%Title: \xc7\xd1\xb1\xb9\xbe\xee\x8c\x63\r\n%%%%Creator: 1\r\n' >uhc.ai
printf '%%!PS-Adobe-3.0\r\n%%%%Title: ab\xe4\xbd\x9c\xe5\x9b\xb3\r\n%%%%Creator: 1\r\n' >utf8.ai
printf '%%!PS-Adobe-3.0\r\n%%%%Title: abVi\xea\xf2t\r\n%%%%Creator: 1\r\n' >vi.ai
printf '%%!PS-Adobe-3.0\r\n%%%%Title: abPlain\r\n%%%%Creator: 1\r\n' >ascii.ai
ignored() { echo "orvanta-scan: ORVANTA_CODEPAGE='$1' names no code page this system decodes headers with; the locale's is used"; }
while IFS='|' read -r name environment file shown warning; do
  expect "code page: $name" 0 "$file"$'\t'"$shown"$'\t\n' "${warning:+$(ignored "$warning")$'\n'}" \
    env -u LC_ALL -u LC_CTYPE -u LANG -u ORVANTA_CODEPAGE $environment "$scan" "$file"
done <<'TABLE'
Shift_JIS under a Japanese locale|LC_ALL=ja_JP.UTF-8|sjis.ai|語の題名～|
GBK under LANG=zh_CN|LANG=zh_CN.UTF-8|gbk.ai|中文堃|
Big5 under LC_CTYPE=zh_TW, before LANG|LANG=en_US.UTF-8 LC_CTYPE=zh_TW.UTF-8|big5.ai|中文碁|
UHC under a Korean locale|LC_ALL=ko_KR.UTF-8|uhc.ai|어똠|
UTF-8 under C.UTF-8|LC_ALL=C.UTF-8|utf8.ai|作図|
UTF-8 under C.utf8, as the C library spells it|LC_ALL=C.utf8|utf8.ai|作図|
ASCII alone under C.UTF-8|LC_ALL=C.UTF-8|ascii.ai|Plain|
ASCII under a UTF-8 locale the system lacks|LC_ALL=xx_XX.UTF-8|utf8.ai|������|
the same, a header of ASCII alone|LC_ALL=xx_XX.UTF-8|ascii.ai|Plain|
ASCII under C|LC_ALL=C|utf8.ai|������|
a western language's code page|LC_ALL=de_DE.UTF-8|utf8.ai|ä½œå›³|
the setting over the locale|LC_ALL=ja_JP.UTF-8 ORVANTA_CODEPAGE=936|gbk.ai|中文堃|
UTF-8 by the setting|LC_ALL=ja_JP.UTF-8 ORVANTA_CODEPAGE=65001|utf8.ai|作図|
an empty setting is none|LC_ALL=ja_JP.UTF-8 ORVANTA_CODEPAGE=|sjis.ai|語の題名～|
a malformed setting|LC_CTYPE=ja_JP.UTF-8 LC_MESSAGES=C.UTF-8 ORVANTA_CODEPAGE=cp936|sjis.ai|語の題名～|cp936
a code page the system lacks|LC_ALL=ko_KR.UTF-8 ORVANTA_CODEPAGE=12345|uhc.ai|어똠|12345
Vietnamese by the setting, its accent apart as on Windows|LC_ALL=ja_JP.UTF-8 ORVANTA_CODEPAGE=1258|vi.ai|Việt|
Vietnamese under a Vietnamese locale|LC_ALL=vi_VN.UTF-8|vi.ai|Việt|
a code page that is not ASCII (EBCDIC)|LC_CTYPE=ja_JP.UTF-8 LC_MESSAGES=C.UTF-8 ORVANTA_CODEPAGE=500|sjis.ai|語の題名～|500
TABLE

expect "version" 0 $'orvanta-scan 1.0.0.1001\nCopyright (C) 2026 Orvanta team\nLicense MIT: <https://opensource.org/licenses/MIT>\nThis is free software: you are free to change and redistribute it.\nThere is NO WARRANTY, to the extent permitted by law.\n' "" "$scan" --version

expect "unknown option" 2 "" \
  $'orvanta-scan: unrecognised option \'--jsno\'\nUsage: orvanta-scan [OPTION]... PATH...\nTry \'orvanta-scan --help\' for more information.\n' \
  "$scan" --jsno good.ai

expect "no path" 2 "" \
  $'orvanta-scan: no PATH given\nUsage: orvanta-scan [OPTION]... PATH...\nTry \'orvanta-scan --help\' for more information.\n' \
  "$scan" -r

"$scan" --help >help-out 2>help-err
status=$?
if [ "$status" -eq 0 ] && head -n 1 help-out | grep -qx 'Usage: orvanta-scan \[OPTION\]\.\.\. PATH\.\.\.' && [ ! -s help-err ]; then
  echo "ok: help"
else
  echo "help: exit status $status, output:"; cat help-out help-err
  failures=$((failures + 1))
fi

# The help fits a terminal of 80 columns in both languages (wc -L counts a wide character as two).
for locale in C.UTF-8 ja_JP.UTF-8; do
  widest=$(LC_ALL=$locale "$scan" --help | LC_ALL=C.UTF-8 wc -L)
  if [ "$widest" -le 80 ]; then
    pass "help under $locale fits 80 columns"
  else
    fail "help under $locale is $widest columns wide:"
    LC_ALL=$locale "$scan" --help | while IFS= read -r line; do
      [ "$(printf '%s\n' "$line" | LC_ALL=C.UTF-8 wc -L)" -le 80 ] || printf '  %s\n' "$line"
    done
  fi
done

# An output that cannot be written: the system's reason, as other tools give it, for results,
# --help and --version alike; a full disk, or standard output closed.
if [ -w /dev/full ]; then
  for arguments in good.ai --help --version; do
    expect "$arguments into a full disk is a failure with the reason" 1 "" \
      $'orvanta-scan: write error: No space left on device\n' bash -c '"$1" $2 >/dev/full' _ "$scan" "$arguments"
  done
fi
for arguments in good.ai --help --version; do
  expect "$arguments with standard output closed is a failure with the reason" 1 "" \
    $'orvanta-scan: write error: Bad file descriptor\n' bash -c '"$1" $2 >&-' _ "$scan" "$arguments"
done

# A list from a pipe: NUL-ended names (one with a line break) give what the same arguments give.
cp good.ai $'line\nbreak.ai'
listed=($'line\nbreak.ai' art/a.eps art/b.AI art/sub/c.eps good.ai notes.txt)
expect "--files-from - -0 from find -print0, as the same paths as arguments" 1 \
  "$("$scan" "${listed[@]}" 2>/dev/null)"$'\n' "$("$scan" "${listed[@]}" 2>&1 >/dev/null)"$'\n' \
  bash -c '{ printf "%s\0" "$2"; find art good.ai notes.txt -type f -name "*.*" ! -name readme.txt -print0 | sort -z; } |
           "$1" --files-from - -0' _ "$scan" $'line\nbreak.ai'
# CSV as a CSV reader reads it: the byte-order mark, the header row, CR LF, quoted fields, and a
# formula-like name marked with one ' that the reader strips to get the name back.
mkdir -p csv
cp good.ai 'csv/a, "quoted".ai'
cp good.ai '=1+2.ai'
cp good.ai "'tick.eps"
cp two.eps csv/two.eps
"$scan" -r --csv csv '=1+2.ai' "'tick.eps" notes.txt >got-csv 2>got-csv-err
csv_status=$?
if python3 - got-csv <<'PY'
import csv, sys
raw = open(sys.argv[1], "rb").read()
assert raw.startswith(b"\xef\xbb\xbf"), "no byte-order mark"
assert raw.count(b"\r\n") == 6 and raw.count(b"\n") == 6, "lines do not all end in CR LF"
rows = list(csv.reader(open(sys.argv[1], encoding="utf-8-sig", newline="")))
assert rows[0] == ["path", "entry", "found", "fileVersion", "creatorVersion", "error", "errorKind"], rows[0]
def name(field):
    return field[1:] if field.startswith("'") else field
want = [
    ['csv/a, "quoted".ai', "", "true", "Adobe Illustrator(R) 24.0", "24.1.2", "", ""],
    ["csv/two.eps", "", "true", "Tool 1.0", "", "リストのインデックスが範囲を超えています (2)", "EStringListError"],
    ["=1+2.ai", "", "true", "Adobe Illustrator(R) 24.0", "24.1.2", "", ""],
    ["'tick.eps", "", "true", "Adobe Illustrator(R) 24.0", "24.1.2", "", ""],
    ["notes.txt", "", "false", "", "", "not an .ai or .eps file", "ERefused"],
]
got = [[name(row[0])] + row[1:] for row in rows[1:]]
assert got == want, got
assert rows[3][0] == "'=1+2.ai" and rows[4][0] == "''tick.eps", rows
PY
then
  if [ "$csv_status" -eq 1 ] && [ ! -s got-csv-err ]; then pass "csv read back by a CSV reader"; else fail "csv: status $csv_status"; fi
else
  fail "csv read back by a CSV reader"
fi
# "-": standard input from a pipe, read as one file, gives the answer the file gives, decided at
# its end (the marker at N-31 is a header, at N-30 not), with and without --fast.
printf 'xxxxxPS-Adobe-3.0%019d' 0 >tail31.eps
printf 'xxxxxPS-Adobe-3.0%018d' 0 >tail30.eps
: >empty.ai
stdin_ok=1
for f in good.ai two.eps one.ai japanese.ai art/a.eps tail31.eps tail30.eps empty.ai; do
  for flags in "" "--fast" "--json"; do
    want=$("$scan" $flags "$f" 2>&1 | sed "s|^$f|-|; s|\"path\":\"$f\"|\"path\":\"-\"|"; echo "status ${PIPESTATUS[0]}")
    got=$(cat "$f" | "$scan" $flags - 2>&1; echo "status $?")
    [ "$want" = "$got" ] || { echo "standard input as $f ($flags): got $got, wanted $want"; stdin_ok=0; }
  done
done
[ "$stdin_ok" -eq 1 ] && pass "- from a pipe gives the file's answers" || fail "- from a pipe gives the file's answers"
expect "- that cannot be read: the read error" 1 "" "-: ストリームからの読み取りエラー"$'\n' bash -c '"$1" - <art' _ "$scan"
expect "- twice: wrong usage" 2 "" \
  $'orvanta-scan: standard input (-) can be read only once\nUsage: orvanta-scan [OPTION]... PATH...\nTry \'orvanta-scan --help\' for more information.\n' \
  "$scan" - --files-from -
# The refusal in terminal words, in the user's language; the window's own text asks for a drop.
expect "a refused name in Japanese" 1 "" "notes.txt: .ai ファイルでも .eps ファイルでもありません"$'\n' \
  env LC_ALL=ja_JP.UTF-8 "$scan" notes.txt
finish
