#!/usr/bin/env bash
# Runs lintian on the Debian package that the test packaging.deb made; an error or a warning fails.
# Without lintian the test is skipped (exit 77) and says so; scripts/test installs it.
set -euo pipefail
deb_dir=$1
if ! command -v lintian >/dev/null; then
  echo "lintian is not installed: the package was not checked (skipped)"
  exit 77
fi
shopt -s nullglob
debs=("$deb_dir"/orvanta_*.deb)
if [ "${#debs[@]}" -ne 1 ]; then
  echo "expected one orvanta_*.deb in $deb_dir, found ${#debs[@]}" >&2
  exit 1
fi
# Informational and pedantic tags are shown too, but only errors and warnings fail.
status=0
output=$(lintian --fail-on error,warning --display-info --pedantic "${debs[0]}" 2>&1) || status=$?
grep -v 'running with root privileges is not recommended' <<<"$output" || true
if [ "$status" -eq 0 ]; then
  echo "lintian: ${debs[0]}: no error, no warning"
else
  echo "lintian: ${debs[0]}: exit status $status" >&2
fi
exit "$status"
