#!/usr/bin/env bash
# Runs lintian on the Debian source and binary packages that the test packaging.deb made (their
# .changes); an error or a warning fails.
# Without lintian the test is skipped (exit 77) and says so; scripts/test installs it.
set -euo pipefail
deb_dir=$1
if ! command -v lintian >/dev/null; then
  echo "lintian is not installed: the package was not checked (skipped)"
  exit 77
fi
shopt -s nullglob
changes=("$deb_dir"/orvanta_*.changes)
if [ "${#changes[@]}" -ne 1 ]; then
  echo "expected one orvanta_*.changes in $deb_dir, found ${#changes[@]}" >&2
  exit 1
fi
# Informational and pedantic tags are shown too, but only errors and warnings fail.
status=0
output=$(lintian --fail-on error,warning --display-info --pedantic "${changes[0]}" 2>&1) || status=$?
grep -v 'running with root privileges is not recommended' <<<"$output" || true
if [ "$status" -eq 0 ]; then
  echo "lintian: ${changes[0]}: no error, no warning"
else
  echo "lintian: ${changes[0]}: exit status $status" >&2
fi
exit "$status"
