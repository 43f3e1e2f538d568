#!/usr/bin/env bash
# Compiles the Windows resource script and reads the resources back from the compiled object.
set -euo pipefail
windres=$1 resources=$2 work=$3
mkdir -p "$work"
"$windres" -I"$resources" "$resources/orvanta.rc" -O coff -o "$work/orvanta.res.o"
"$windres" -i "$work/orvanta.res.o" -O rc > "$work/orvanta.decompiled.rc"
fail() { echo "FAIL: $*" >&2; exit 1; }
expect() { grep -qF -- "$1" "$work/orvanta.decompiled.rc" || fail "missing: $1"; }
expect 'FILEVERSION 1, 0, 0, 1001'
expect 'PRODUCTVERSION 1, 0, 0, 0'
expect 'FILETYPE 0x1'
expect 'BLOCK "041103A4"'
expect 'VALUE "FileVersion", "1.0.0.1001"'
expect 'VALUE "ProductVersion", "1.0.0.0"'
expect 'VALUE "LegalCopyright"'
expect 'VALUE "Translation", 0x411, 932'
expect '"MAINICON" 14 /* RT_GROUP_ICON */'
expect '"\040\040\000\000", 1, 8,'
expect 'name=""Microsoft.Windows.Common-Controls"" version=""6.0.0.0""'
expect 'level=""asInvoker"" uiAccess=""false""'
if grep -q 'dpiAware' "$work/orvanta.decompiled.rc"; then fail "the manifest declares DPI awareness"; fi
entries=$(sed -n '/BLOCK "041103A4"/,/END/p' "$work/orvanta.decompiled.rc" | grep -c 'VALUE')
[ "$entries" -eq 3 ] || fail "the string block has $entries entries"
echo "resource script compiles; version record, icon and manifest read back as designed"
