#!/usr/bin/env bash
# Runs the recipe of several-hosts.md, its blocks as they stand there, on three test hosts: network
# namespaces of the test's own on a bridge in a namespace of its own, one sshd each on its bridge
# address, a key made for the test. The hosts see the files where the test made them. Checks that
# the gathered answers are one machine's byte for byte: all hosts well, one host's link cut in the
# middle of a run, a run stopped and run again. Then reports how much faster three hosts are than
# one, with each host reading one file at a time, 2 ms a read.
# Needs root; without it, or without the tools, it is skipped with its reason (status 77).
# Usage: several_hosts.sh ORVANTA-SCAN SLOWED-ORVANTA-SCAN RECIPE-PAGE
set -euo pipefail
scan=$1
slow_scan=$2
page=$3

skip() {
  echo "SKIPPED: $*"
  exit 77
}
[ "$(id -u)" -eq 0 ] || skip "making network namespaces and running sshd needs root"
for tool in ip parallel ssh ssh-keygen /usr/sbin/sshd unshare; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/install-deps linux-tests)"
done
# The whole test runs in a mount and PID namespace of its own, so that even when it is killed
# outright, where no trap runs, the kernel ends every process it started, and with them its
# network namespaces, whose names live on a /run/netns of its own, and the folder that holds
# its keys, a file system in memory that only it sees.
if [ -z "${SEVERAL_HOSTS_INSIDE:-}" ]; then
  unshare --mount --pid --fork true 2>/dev/null || skip "cannot make a mount and PID namespace here"
  exec unshare --mount --pid --fork --kill-child --mount-proc env SEVERAL_HOSTS_INSIDE=1 bash "$0" "$@"
fi

tag=ovs
switch="${tag}sw"
client="${tag}c"
namespaces=()
hosts_ns=()
work=""
cleanup() {
  set +e
  local ns pids round
  # Every process in the test's namespaces is the test's: the sshds, their sessions, parallel.
  for round in TERM TERM TERM KILL; do
    pids=""
    for ns in "${namespaces[@]}"; do pids+=" $(ip netns pids "$ns" 2>/dev/null)"; done
    [ -n "${pids// /}" ] || break
    # shellcheck disable=SC2086
    kill "-$round" $pids 2>/dev/null
    sleep 0.3
  done
  for ns in "${namespaces[@]}"; do ip netns del "$ns" 2>/dev/null; done
  [ -z "$work" ] || { umount "$work" && rmdir "$work"; }
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
mkdir -p /run/netns
mount -t tmpfs -o mode=0755 netns /run/netns
work=$(mktemp -d)
mount -t tmpfs -o mode=0700 work "$work"

failures=0
pass() { echo "ok: $1"; }
fail() {
  echo "FAIL: $1"
  failures=$((failures + 1))
}

# The recipe's blocks, by their names.
block() {
  awk -v name="$1" '/^```/ { if (inside) exit; if ($0 == "```sh " name) inside = 1; next } inside' "$page"
}
for name in recipe-list recipe-run recipe-gather; do
  [ -n "$(block "$name")" ] || { echo "FAIL: $page has no block $name"; exit 1; }
done

# --- The network: a bridge in a namespace of its own, the client and three hosts on it. Nothing
# else is reachable from the client's namespace, so no other address can be contacted.
net=10.213.77
ns_add() {
  ip netns add "$1" || skip "cannot make a network namespace here"
  namespaces+=("$1")
  ip -n "$1" link set lo up
}
ns_add "$switch"
ip -n "$switch" link add br0 type bridge || skip "cannot make a bridge here"
ip -n "$switch" link set br0 up
# plug NAMESPACE PORT ADDRESS: a veth pair from the bridge to the namespace's eth0.
plug() {
  ip -n "$switch" link add "$2" type veth peer name eth0 netns "$1" || skip "cannot make a veth pair here"
  ip -n "$switch" link set "$2" master br0 up
  ip -n "$1" addr add "$3/24" dev eth0
  ip -n "$1" link set eth0 up
}
ns_add "$client"
plug "$client" pc "$net.1"
addresses=()
for i in 1 2 3; do
  ns_add "${tag}h$i"
  hosts_ns+=("${tag}h$i")
  plug "${tag}h$i" "p$i" "$net.1$i"
  addresses+=("$net.1$i")
done

# --- The keys, made for this run, and the hosts' sshd.
ssh-keygen -q -t ed25519 -N '' -C orvanta-test-client -f "$work/client_key"
ssh-keygen -q -t ed25519 -N '' -C orvanta-test-host -f "$work/host_key"
cp "$work/client_key.pub" "$work/authorized_keys"
for address in "${addresses[@]}"; do echo "$address $(cut -d' ' -f1,2 "$work/host_key.pub")"; done >"$work/known_hosts"
mkdir "$work/bin" "$work/home"
ln -s "$scan" "$work/bin/orvanta-scan"
cat >"$work/sshd_config" <<EOF
HostKey $work/host_key
AuthorizedKeysFile $work/authorized_keys
PermitRootLogin prohibit-password
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
StrictModes no
PidFile none
PermitUserRC no
LogLevel ERROR
AcceptEnv LANG LC_*
EOF
cat >"$work/ssh_config" <<EOF
Host *
  User root
  IdentityFile $work/client_key
  IdentitiesOnly yes
  UserKnownHostsFile $work/known_hosts
  GlobalKnownHostsFile /dev/null
  StrictHostKeyChecking yes
  SendEnv LANG LC_*
EOF
for i in 1 2 3; do
  # In the namespace's own mount namespace, a /run of its own for sshd's privilege separation.
  # Each host's sessions find the tool on PATH, and a file that stands for the host's disk. Their
  # HOME is the test's, so that the shell reads no start-up file of the machine's own user.
  : >"$work/disk$i"
  ip netns exec "${tag}h$i" bash -c 'mount -t tmpfs -o mode=0755 run /run && mkdir -m 0755 /run/sshd &&
    exec /usr/sbin/sshd -D -f "$1" -E "$2" -o ListenAddress="$3" -o "SetEnv=HOME=$6 PATH=$4:/usr/bin:/bin SLOW_READS_DISK=$5"' \
    _ "$work/sshd_config" "$work/sshd$i.log" "$net.1$i" "$work/bin" "$work/disk$i" "$work/home" &
done
# The test's timeouts are short, so that a lost host costs seconds.
ssh_command="ssh -F $work/ssh_config -o BatchMode=yes -o ConnectTimeout=2 -o ServerAliveInterval=1 -o ServerAliveCountMax=2"
in_client() { ip netns exec "$client" env HOME="$work/home" "$@"; }
for address in "${addresses[@]}"; do
  for _ in $(seq 50); do
    in_client $ssh_command "$address" true 2>/dev/null && continue 2
    sleep 0.1
  done
  echo "FAIL: the test host $address does not answer over ssh:"
  cat "$work"/sshd*.log
  exit 1
done

# --- The archive: 6,000 files in folders, with names holding blanks, a line break and Japanese,
# headers with texts in the locale's code page, files without a header, one file removed after
# the list was made. The hosts see it where the test made it.
export LC_ALL=ja_JP.UTF-8 LANG=ja_JP.UTF-8
archive="$work/archive"
mkdir -p "$archive"
header() { printf '%%!PS-Adobe-3.0\r\n%%%%Creator: Adobe Illustrator(R) %s\r\n%%%%AI8_CreatorVersion: %s\r\n%%%%EOF\r\n' "$1" "$2"; }
(
  cd "$archive"
  for d in $(seq 0 59); do
    folder="部 $d"
    mkdir "$folder"
    for f in $(seq 0 99); do
      n=$((d * 100 + f))
      case $((n % 5)) in
        0) header "$((n % 30)).0" "$((n % 30)).$((n % 7))" >"$folder/図面 $n.ai" ;;
        1) header "8.0" "8" >"$folder/plate-$n.EPS" ;;
        2) printf '%%!PS-Adobe-3.0\r\n%%%%Creator: \x83\x65\x83\x58\x83\x67 %d\r\n%%%%AI8_CreatorVersion: %d\r\n' "$n" "$n" >"$folder/sjis $n.eps" ;;
        3) printf 'no header in %d\n' "$n" >"$folder/plain-$n.ai" ;;
        4) header "24.0" "24.1.$n" >"$folder/line"$'\n'"break $n.ai" ;;
      esac
    done
  done
  printf 'not a drawing\n' >"部 0/notes.txt"
)
list="$work/list"
answers="$work/answers"
gathered="$work/gathered"
hosts="2/${addresses[0]},2/${addresses[1]},2/${addresses[2]}"
ssh=$ssh_command
eval "$(block recipe-list)"
rm "$archive/部 1/図面 100.ai"
[ "$(tr -cd '\0' <"$list" | wc -c)" -eq 6000 ] || { echo "FAIL: the list does not hold 6,000 names"; exit 1; }

# One machine's answers over the same list.
reference="$work/reference"
"$scan" --files-from "$list" -0 --json >"$reference" || true
[ "$(wc -l <"$reference")" -eq 6000 ] || { echo "FAIL: one machine gave not one answer per name"; exit 1; }
grep '図面 100\.ai"' "$reference" | grep -q '"error":"' ||
  { echo "FAIL: one machine's answers lack the removed file's failure"; exit 1; }

# run_recipe: runs the recipe's run block in the client's namespace, as a user would.
run_recipe() {
  in_client bash -c "set -e; $(declare -p list answers hosts ssh); $(block recipe-run)"
}
# gather WHAT: gathers the answers and compares them with one machine's.
gather() {
  if ! (eval "$(block recipe-gather)"); then
    fail "$1: not every chunk is done"
  elif ! cmp -s "$reference" "$gathered"; then
    fail "$1: the gathered answers are not one machine's"
    diff "$reference" "$gathered" | head -n 10 || true
  else
    pass "$1: the gathered answers are one machine's, byte for byte"
  fi
}
# The chunks of the job log done, one line each: "SEQ HOST".
chunks_done() { awk -F '\t' 'NR > 1 && $7 == 0 && $8 == 0 { print $1, $2 }' "$answers/joblog"; }
# wait_for_chunks N: waits until N chunks are done, for at most 60 s.
wait_for_chunks() {
  local _
  for _ in $(seq 600); do
    [ -f "$answers/joblog" ] && [ "$(chunks_done | wc -l)" -ge "$1" ] && return 0
    sleep 0.1
  done
  return 1
}

# --- All hosts well: every host does some chunks.
rm -rf "$answers"
run_recipe >"$work/run.out" 2>&1 || { fail "all hosts: the run failed"; cat "$work/run.out"; }
gather "all hosts"
used=$(chunks_done | awk '{ print $2 }' | sort -u | wc -l)
[ "$used" -eq 3 ] && pass "all hosts: the chunks went to all three hosts" ||
  fail "all hosts: the chunks went to $used hosts"

# From here on each host reads one file at a time, 2 ms a read, so that a run lasts long enough
# to be cut, and the hosts' shared processors do not decide the speed.
ln -sf "$slow_scan" "$work/bin/orvanta-scan"

# --- One host's link cut in the middle of a run, once it has done a chunk: its chunks under way
# are retried on the others, and no answer is missing or there twice.
rm -rf "$answers"
run_recipe >"$work/run.out" 2>&1 &
runner=$!
lost=${addresses[1]}
for _ in $(seq 600); do
  [ -f "$answers/joblog" ] && chunks_done | grep -q " $lost\$" && break
  sleep 0.1
done
ip -n "$switch" link set p2 down
sleep 0.5  # what the lost host had sent before the cut is logged by now
cut_after=$(chunks_done | wc -l)
if wait "$runner"; then
  gather "a host lost"
  after_cut=$(chunks_done | awk -v lost="$lost" 'NR > cut && $2 == lost' cut="$cut_after" | wc -l)
  [ "$cut_after" -lt 12 ] && [ "$after_cut" -eq 0 ] &&
    pass "a host lost: cut after $cut_after of 12 chunks, none done by it since" ||
    fail "a host lost: cut after $cut_after of 12 chunks, $after_cut done by it since"
else
  fail "a host lost: the run failed"
  cat "$work/run.out"
fi
ip -n "$switch" link set p2 up

# --- A run stopped (parallel sent SIGTERM, as by a shutdown) and run again: the second run does
# only the chunks the first did not finish.
rm -rf "$answers"
run_recipe >"$work/run.out" 2>&1 &
runner=$!
wait_for_chunks 3 || fail "stopped: no three chunks done in a minute"
for pid in $(ip netns pids "$client"); do
  [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = parallel ] && kill -TERM "$pid"
done
wait "$runner" && fail "stopped: the run ended as if it had finished" || true
chunks_done | awk '{ print $1 }' | sort >"$work/first"
cp "$answers/joblog" "$work/first-joblog"
# A chunk done again would have its answers written again.
answer_times() { while read -r seq; do stat -c '%n %y' "$answers/$seq"; done <"$work/first"; }
answer_times >"$work/first-times"
if [ "$(wc -l <"$work/first")" -ge 12 ]; then
  fail "stopped: the run was not stopped before its end"
elif run_recipe >"$work/run.out" 2>&1; then
  gather "stopped and run again"
  first_rows=$(wc -l <"$work/first-joblog")
  tail -n "+$((first_rows + 1))" "$answers/joblog" | awk -F '\t' '$7 == 0 && $8 == 0 { print $1 }' |
    sort >"$work/second"
  if ! head -n "$first_rows" "$answers/joblog" | cmp -s - "$work/first-joblog"; then
    fail "stopped and run again: the first run's job log was not kept"
  elif [ -n "$(comm -12 "$work/first" "$work/second")" ] || ! answer_times | cmp -s - "$work/first-times"; then
    fail "stopped and run again: chunks done again: $(comm -12 "$work/first" "$work/second" | tr '\n' ' ')"
  elif [ "$(sort -n -u "$work/first" "$work/second" | wc -l)" -ne 12 ]; then
    fail "stopped and run again: chunks missing from the job log"
  else
    pass "stopped and run again: $(wc -l <"$work/first") chunks done before the stop, none of them again"
  fi
else
  fail "stopped and run again: the second run failed"
  cat "$work/run.out"
fi

# --- The speed: the same run on one host and on three, each host one read at a time.
seconds() { date +%s.%N; }
# timed_run WHAT: one run on $hosts, its answers checked; its time in $elapsed.
timed_run() {
  rm -rf "$answers"
  local start end
  start=$(seconds)
  run_recipe >"$work/run.out" 2>&1 || { fail "speed: the run on $1 failed"; cat "$work/run.out"; }
  end=$(seconds)
  gather "speed, on $1"
  elapsed=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", b - a }')
}
all_hosts=$hosts
hosts="2/${addresses[0]}"
timed_run "one host"
one=$elapsed
hosts=$all_hosts
timed_run "three hosts"
three=$elapsed
echo "speed: 6,000 files, 2 ms a read, one read at a time on each host: one host ${one} s," \
  "three hosts ${three} s: $(awk -v a="$one" -v b="$three" 'BEGIN { printf "%.2f", a / b }') times as fast (goal: at least 2.5)"

echo "$failures failure(s)"
[ "$failures" -eq 0 ]
