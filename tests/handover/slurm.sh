#!/usr/bin/env bash
# The larger example handed to a real one-node Slurm cluster that this
# test starts for itself:
#
#   slurm.sh TOOL EXAMPLEDIR
#
# `sbatch --wait slurm.sh` in a --split directory, then --collect, gives
# the same likelihoods.tsv as `make -j` on the same split. A task whose
# run lost its pedfile.dat fails alone; --collect names it, and
# `sbatch --wait --array=N slurm.sh` mends it.
#
# The cluster: munged (only where none answers), slurmctld and slurmd in
# the foreground, with a configuration, ports, state and logs of their own
# in a temporary folder, the node named after `hostname -s` at 127.0.0.1.
# At the end the test cancels its jobs, then stops what it started, each
# by its process id. Exit status 77 where a program is missing or the
# cluster does not come up.
set -u
tool=$(realpath "$1")
example=$(realpath "$2")
skip() { echo "$*: skipped"; exit 77; }
for prog in slurmctld slurmd sbatch squeue scancel sinfo munge unmunge munged mungekey unknown linkmap make; do
  command -v "$prog" > /dev/null || skip "$prog is not installed"
done
[ "$(id -u)" = 0 ] || skip "slurmd needs root"

work=$(mktemp -d)
started=()  # process ids, in the order started
stop() {
  if [ -n "${SLURM_CONF:-}" ]; then
    # Job steps outlive slurmd: the jobs go first.
    local ids
    ids=$(squeue -h -o %A 2> /dev/null)
    [ -n "$ids" ] && scancel $ids 2> /dev/null
    for _ in $(seq 50); do
      [ -z "$(squeue -h -o %A 2> /dev/null)" ] && break
      sleep 0.2
    done
  fi
  local i
  for ((i = ${#started[@]} - 1; i >= 0; i--)); do
    kill "${started[i]}" 2> /dev/null
    wait "${started[i]}" 2> /dev/null
  done
  rm -rf "$work"
}
trap stop EXIT

# Two ports that no socket holds (the kernel's tables give them in hex).
inuse=$(awk 'FNR > 1 { split($2, a, ":"); print a[2] }' /proc/net/tcp /proc/net/tcp6 2> /dev/null |
  while read -r hex; do echo $((16#$hex)); done)
ports=()
for p in $(shuf -i 20000-40000 -n 40); do
  grep -qx "$p" <<< "$inuse" || ports+=("$p")
  [ ${#ports[@]} = 2 ] && break
done
[ ${#ports[@]} = 2 ] || skip "no free ports"

mkdir -p "$work/state" "$work/spool" "$work/munge"
auth=""
if ! munge -n 2> /dev/null | unmunge > /dev/null 2>&1; then
  mungekey -c -k "$work/munge/key" > /dev/null 2>&1 || skip "mungekey failed"
  munged -F --force --socket="$work/munge/socket" --key-file="$work/munge/key" \
    --pid-file="$work/munge/pid" --seed-file="$work/munge/seed" --log-file="$work/munge/log" \
    > "$work/munge/out" 2>&1 &
  started+=($!)
  for _ in $(seq 50); do
    [ -S "$work/munge/socket" ] && break
    sleep 0.1
  done
  munge -S "$work/munge/socket" -n 2> /dev/null | unmunge -S "$work/munge/socket" > /dev/null 2>&1 ||
    skip "munged does not start"
  auth="AuthInfo=socket=$work/munge/socket"
fi

node=$(hostname -s)
memory=$(awk '/^MemTotal:/ { print int($2 / 1024) - 512 }' /proc/meminfo)
export SLURM_CONF=$work/slurm.conf
cat > "$SLURM_CONF" <<CONF
ClusterName=sibexpandtest
SlurmctldHost=$node(127.0.0.1)
SlurmctldPort=${ports[0]}
SlurmdPort=${ports[1]}
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
$auth
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmctldLogFile=$work/slurmctld.log
SlurmdLogFile=$work/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
SchedulerType=sched/backfill
MpiDefault=none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
ReturnToService=2
MinJobAge=4
NodeName=$node NodeAddr=127.0.0.1 CPUs=$(nproc) RealMemory=$memory State=UNKNOWN
PartitionName=test Nodes=ALL Default=YES MaxTime=INFINITE State=UP
CONF

slurmctld -D -f "$SLURM_CONF" > "$work/slurmctld.out" 2>&1 &
started+=($!)
slurmd -D -f "$SLURM_CONF" > "$work/slurmd.out" 2>&1 &
started+=($!)
up=0
for _ in $(seq 100); do
  [ "$(sinfo -h -o %t 2> /dev/null)" = idle ] && { up=1; break; }
  sleep 0.2
done
if [ $up = 0 ]; then
  tail -3 "$work/slurmctld.log" "$work/slurmd.log" 2>/dev/null
  skip "the cluster does not come up"
fi

fail=0
say() { printf '%s\n' "$*" >&2; fail=1; }
mkdir "$work/study"
cd "$work/study" || exit 1
cp "$example/pedin.dat" .
"$tool" -q < "$example/answers.txt" > /dev/null || { echo "the run failed" >&2; exit 1; }
bymake="$work/by make"
bysbatch="$work/by sbatch 'x' \$(touch injected)"
"$tool" --split "$bymake" --max-pedigrees 48 && "$tool" --split "$bysbatch" --max-pedigrees 48 ||
  { echo "--split failed" >&2; exit 1; }
make -s -C "$bymake" -j 4 > /dev/null 2>&1 || say "make failed"
"$tool" --collect "$bymake" || say "--collect after make exits $?"

mv "$bysbatch/run002/pedfile.dat" "$work/kept"
(cd "$bysbatch" && timeout 300 sbatch --wait --quiet slurm.sh > "$work/sbatch1.out" 2>&1) &&
  say "sbatch --wait succeeded without run002/pedfile.dat"
runs=$(($(wc -l < "$bysbatch/runs.tsv") - 1))
for ((n = 1; n <= runs; n++)); do
  r=$(printf 'run%03d' $n)
  [ -f "$bysbatch/$r/slurm.out" ] || say "$r has no slurm.out: the task's output is not in its run's folder"
  if [ $n = 2 ]; then
    [ -e "$bysbatch/$r/outfile.dat" ] && say "run002 left an outfile.dat"
  else
    [ -s "$bysbatch/$r/outfile.dat" ] || say "$r did not finish beside the failed run002"
  fi
done
"$tool" --collect "$bysbatch" 2> "$work/collect.err"
status=$?
[ $status = 2 ] || say "--collect with run002 missing exits $status"
grep -q "/run002/outfile.dat: none: " "$work/collect.err" && grep -q -- "--array=2 slurm.sh\$" "$work/collect.err" ||
  say "--collect does not name run002: $(cat "$work/collect.err")"

mv "$work/kept" "$bysbatch/run002/pedfile.dat"
(cd "$bysbatch" && timeout 300 sbatch --wait --quiet --array=2 slurm.sh > "$work/sbatch2.out" 2>&1) ||
  say "sbatch --wait --array=2 failed: $(cat "$work/sbatch2.out")"
"$tool" --collect "$bysbatch" || say "--collect after the mend exits $?"
cmp -s "$bymake/likelihoods.tsv" "$bysbatch/likelihoods.tsv" ||
  say "sbatch and make give different likelihoods: $(diff "$bymake/likelihoods.tsv" "$bysbatch/likelihoods.tsv" | head -5)"
[ -n "$(find "$work" -type f -name 'injected*')" ] && say "a command in the directory's name was run"
[ $fail = 0 ] && echo "$(basename "$example"): $runs runs through sbatch, the same likelihoods as make"
exit $fail
