# Shared by the shell tests of the real orvanta-scan: a temporary working folder, a failure count
# and a check of a command's exit status, standard output and standard error in one call.
# Sourced, not run.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0

pass() { echo "ok: $1"; }
fail() { echo "FAIL: $1"; failures=$((failures + 1)); }

# expect NAME STATUS STDOUT STDERR COMMAND...: runs the command and compares all three exactly.
expect() {
  local name=$1 status=$2
  printf '%s' "$3" >want-out
  printf '%s' "$4" >want-err
  shift 4
  "$@" >got-out 2>got-err
  local got=$? ok=1
  [ "$got" -eq "$status" ] || { echo "$name: exit status $got, expected $status"; ok=0; }
  cmp -s want-out got-out || { echo "$name: standard output differs:"; diff want-out got-out | head -n 20 | cut -c1-200 | cat -A; ok=0; }
  cmp -s want-err got-err || { echo "$name: standard error differs:"; diff want-err got-err | head -n 20 | cut -c1-200 | cat -A; ok=0; }
  if [ "$ok" -eq 1 ]; then pass "$name"; else fail "$name"; fi
}

# check NAME EXPECTED GOT: compares two texts, showing both (control characters made visible).
check() {
  if [ "$2" = "$3" ]; then
    pass "$1"
  else
    fail "$1"; echo "expected:"; printf '%s\n' "$2" | cat -A; echo "got:"; printf '%s\n' "$3" | cat -A
  fi
}

# Ends the test with the count of failures and its status.
finish() {
  echo "$failures failure(s)"
  [ "$failures" -eq 0 ]
}
