#!/usr/bin/env bash
# orvanta-scan.exe expands `*` and `?` of an argument's last component as Windows programs do:
# the files and folders matched, in UTF-16 code unit order; a pattern matching nothing, a
# quoted argument, a wildcard in a folder's name and the device namespace left as written, to
# fail as that name does; a pattern below a path longer than 260 units.
# Usage: windows_wildcards.sh WINE-RUN PREFIX ORVANTA-SCAN.EXE COMMAND-LINE-LAUNCHER.EXE
set -u
wine_run=$1 prefix=$2 scan=$3 launch=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0
header() { printf '%%!PS-Adobe-3.0\r\n%%%%Creator: %s\r\n%%%%AI8_CreatorVersion: 1\r\n' "$1"; }

mkdir -p d/folder.eps d/sub
for name in a b C ab; do header "$name" >"d/$name.eps"; done
header e-acute >d/é.eps
header fullwidth-z >d/ｚ.eps
header smile >d/🙂.eps
header other >d/notes.txt
header in-sub >d/sub/a.eps
long=$(printf 'l%.0s' $(seq 120))
mkdir -p "d/$long/$long/$long"
header deep >"d/$long/$long/$long/deep.eps"
header deep2 >"d/$long/$long/$long/deep.ai"

# Runs the tool with the arguments, or with `launch LINE` on that exact command line after the
# program's name; prints standard output, then "status N", carriage returns dropped.
run() {
  local got
  if [ "$1" = launch ]; then
    got=$(timeout 60 "$wine_run" "$prefix" "$launch" "Z:${scan//\//\\}" "orvanta-scan.exe $2" 2>err; echo "status $?")
  else
    got=$(timeout 60 "$wine_run" "$prefix" "$scan" "$@" 2>err; echo "status $?")
  fi
  printf '%s' "${got//$'\r'/}"
}

check() {  # name, want, got
  if [ "$2" != "$3" ]; then
    echo "FAIL: $1"
    diff <(printf '%s\n' "$2") <(printf '%s\n' "$3") | head -n 12 | cut -c1-200
    head -n 5 err | cut -c1-200
    failures=$((failures + 1))
  else
    echo "ok: $1"
  fi
}

line() { printf '%s\t%s\t1\n' "$1" "$2"; }

# Folders are listed with the files (folder.eps, refused without -r); 🙂 (D83D DE42) comes before
# ｚ (FF5A) in UTF-16 order, after it in UTF-8's; capitals before small letters.
want="$(line 'd\C.eps' C; line 'd\a.eps' a; line 'd\ab.eps' ab; line 'd\b.eps' b; line 'd\é.eps' e-acute
        line 'd\🙂.eps' smile; line 'd\ｚ.eps' fullwidth-z)"$'\n'"status 1"
check "*.eps matches the files and folders, sorted" "$want" "$(run 'd\*.eps')"
grep -q 'd\\folder\.eps' err || { echo "FAIL: the folder d\\folder.eps matched is not reported"; failures=$((failures + 1)); }

want="$(line 'd\C.eps' C; line 'd\a.eps' a; line 'd\b.eps' b; line 'd\é.eps' e-acute; line 'd\🙂.eps' smile
        line 'd\ｚ.eps' fullwidth-z)"$'\n'"status 0"
check "? matches exactly one character" "$want" "$(run 'd/?.eps' | sed 's|^d/|d\\|')"

want="$(line "d\\$long\\$long\\$long\\deep.ai" deep2; line "d\\$long\\$long\\$long\\deep.eps" deep)"$'\n'"status 0"
check "a pattern below a long path" "$want" "$(run "d\\$long\\$long\\$long\\deep.*")"

want="$(line 'd\a.eps' a)"$'\n'"status 0"
check "an unquoted pattern through an exact command line" "$want" "$(run launch 'd\a.e?s')"

# Each is passed on as written and fails as that name does: nothing on standard output, the
# name as given in the message, status 1.
cases=(
  'plain|d\*.zzz'
  'plain|d?\a.eps'
  'plain|s*b\a.eps'
  'plain|\\.\NUL*'
  'plain|\\?\pipe\*'
  'launch|"d\*.eps"'
  'launch|"d\*".eps'
)
for case in "${cases[@]}"; do
  how=${case%%|*} argument=${case#*|}
  if [ "$how" = launch ]; then got=$(run launch "$argument"); shown=${argument//\"/}; else got=$(run "$argument"); shown=$argument; fi
  check "$argument is left as written" "status 1" "$got"
  grep -qF "$shown" err || { echo "FAIL: $argument: the message does not name $shown"; head -n 3 err; failures=$((failures + 1)); }
done

exit $((failures > 0))
