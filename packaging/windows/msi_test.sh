#!/usr/bin/env bash
# Installs the Windows package under Wine in a new prefix per user, per machine, and then replaced
# by newer versions; checks each install from inside (the package test program), uninstalls it,
# and compares the prefix's files and registry with what they were before.
# Usage: msi_test.sh WORK MSI VERSION NEXT_BUILD_MSI NEXT_BUILD_VERSION NEXT_RELEASE_MSI
#                    NEXT_RELEASE_VERSION CHECKER ICON FILE...
#   FILE...  the built files the package carries
set -euo pipefail
work=$1 msi=$2 version=$3 next_build_msi=$4 next_build_version=$5 next_release_msi=$6
next_release_version=$7 checker=$8 icon=$9
shift 9
here=$(cd "$(dirname "$0")" && pwd)

fail() { echo "FAILED: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work"
export WINEPREFIX=$work/prefix
export WINEDEBUG=-all
# Wine would otherwise copy the shortcut and the file types into the host's desktop menus.
export WINEDLLOVERRIDES=winemenubuilder.exe=d
wineboot -i </dev/null >/dev/null 2>&1 || fail "creating the Wine prefix $WINEPREFIX"
# Without a window manager, windows that Wine leaves to it take seconds to close.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f </dev/null >/dev/null 2>&1
wineserver -w
wineserver -p </dev/null >/dev/null 2>&1
trap 'wineserver -k 2>/dev/null || true' EXIT
wineboot </dev/null >/dev/null 2>&1
# Wine sets its display up, in the registry, for the first program that asks for the desktop:
# that is done here, before the prefix is recorded.
wine rundll32.exe user32.dll,GetDesktopWindow </dev/null >/dev/null 2>&1

# A type whose default program is another's, which also lists it under "Open with", for the user
# and for the machine: both must stay as they are.
kept_progid=Other.EpsDocument
for root in HKCU HKLM; do
  wine reg add "$root\\Software\\Classes\\.eps" /ve /t REG_SZ /d "$kept_progid" /f </dev/null >/dev/null
  wine reg add "$root\\Software\\Classes\\.eps\\OpenWithProgids" /v "$kept_progid" /t REG_SZ /d "" /f \
    </dev/null >/dev/null
done

files=""
for file in "$@"; do files+="$(winepath -w "$file");"; done
export ORVANTA_PACKAGE_FILES=$files
export ORVANTA_PACKAGE_ICON=$(winepath -w "$icon")
export ORVANTA_PACKAGE_KEPT=".eps=$kept_progid"
export ORVANTA_PACKAGE_WORK=$(winepath -w "$work")

# Saves the prefix's files and registry as $work/NAME.json.
save_state() {
  wine regedit /E "$(winepath -w "$work/$1.reg")" </dev/null || fail "regedit /E"
  python3 "$here/prefix_state.py" save "$WINEPREFIX" "$work/$1.reg" "$work/$1.json"
}

msiexec() {
  echo "msiexec $*"
  local status=0
  wine msiexec "$@" </dev/null || status=$?
  [ "$status" -eq 0 ] || fail "msiexec $* exited with $status"
}

check_installed() {  # SCOPE VERSION [GTEST_FILTER]
  echo "checking the $1 install of $2"
  ORVANTA_PACKAGE_SCOPE=$1 ORVANTA_PACKAGE_VERSION=$2 wine "$checker" --gtest_filter="${3:--PackageInterface.*}" </dev/null \
    || fail "the $1 install of $2"
}

compare_state() {  # BEFORE AFTER
  python3 "$here/prefix_state.py" compare "$work/$1.json" "$work/$2.json" \
    || fail "the uninstall of $2 left the prefix changed (above)"
}

package=$(winepath -w "$msi")
next_build=$(winepath -w "$next_build_msi")
next_release=$(winepath -w "$next_release_msi")

save_state before
# The first install as a double click makes it: with the package's dialogs, answered from inside.
echo "msiexec /i $package, with its full interface"
ORVANTA_PACKAGE_MSI=$package wine "$checker" --gtest_filter='PackageInterface.*' </dev/null ||
  fail "the install with the full interface"
check_installed user "$version"
msiexec /x "$package" /qn
save_state after-user
compare_state before after-user

# Per machine; Wine finds such a product to remove only when ALLUSERS=1 is given again.
msiexec /i "$package" /qn ALLUSERS=1
check_installed machine "$version"
msiexec /x "$package" /qn ALLUSERS=1
save_state after-machine
compare_state before after-machine

# The next build replaces this one, and the next release the next build: one product each time,
# the newer version, the same files.
msiexec /i "$package" /qn
msiexec /i "$next_build" /qn
check_installed user "$next_build_version" '-*VersionRecord*:PackageInterface.*'
msiexec /i "$next_release" /qn
check_installed user "$next_release_version" 'PackageProduct.OneEntry*:PackageFiles.*'
# An older release is refused over a newer one, which stays.
echo "msiexec /i $package /qn, over $next_release_version"
status=0
wine msiexec /i "$package" /qn </dev/null || status=$?
[ "$status" -ne 0 ] || fail "the older package was installed over $next_release_version"
check_installed user "$next_release_version" 'PackageProduct.OneEntry*:PackageFiles.*'
msiexec /x "$next_release" /qn
save_state after-upgrade
compare_state before after-upgrade
echo "the package installs, opens files, is replaced by newer versions and uninstalls cleanly"
