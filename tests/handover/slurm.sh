#!/usr/bin/env bash
# Splits handed to a real one-node Slurm cluster that this test starts
# for itself:
#
#   slurm.sh TOOL STUDYDIR
#
# STUDYDIR is the study of failing.sh: examples/cohort with three bad
# families. Split at two pairs a run and two runs a task, `sbatch --wait
# slurm.sh` leaves every run's outfile.dat as `make -j` does on the same
# split, the three bad runs failed alike, and --collect names them with
# the same causes and their tasks. Then a study of 1005 one-pair families
# at one pair a run (--max-pedigrees 16): 1005 runs in one sbatch of the
# default tasks; two runs made again by `sbatch --array` of the tasks
# --collect names, the other runs of those tasks passed over; then a
# complete table.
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
"$tool" --split "$bymake" --max-pedigrees 32 > /dev/null &&
  "$tool" --split "$bysbatch" --max-pedigrees 32 --runs-per-task 2 > /dev/null ||
  { echo "--split failed" >&2; exit 1; }
grep -qx '#SBATCH --array=1-11' "$bysbatch/slurm.sh" || say "22 runs at two a task are not 11 tasks"
make -s -C "$bymake" -j 4 > /dev/null 2>&1 && say "make succeeded with three bad families"
"$tool" --collect "$bymake" 2> "$work/make.err"

(cd "$bysbatch" && timeout 300 sbatch --wait --quiet slurm.sh > "$work/sbatch1.out" 2>&1) &&
  say "sbatch --wait succeeded with three bad families"
runs=$(($(wc -l < "$bysbatch/runs.tsv") - 1))
for ((n = 1; n <= runs; n++)); do
  r=$(printf 'run%03d' $n)
  if [ -s "$bymake/$r/outfile.dat" ]; then
    cmp -s "$bymake/$r/outfile.dat" "$bysbatch/$r/outfile.dat" || say "$r: sbatch and make give different tables"
  else
    [ -e "$bysbatch/$r/outfile.dat" ] && say "$r failed by make, not by sbatch"
    [ "$(cat "$bysbatch/$r/failed" 2>&1)" = "unknown 1" ] || say "$r/failed: $(cat "$bysbatch/$r/failed" 2>&1)"
  fi
done
for ((t = 1; t <= 11; t++)); do
  [ -f "$bysbatch/tasks/$(printf 'task%04d' $t).out" ] || say "task $t has no output in tasks/"
done
grep -qx 'run011 (11 of 22): unknown, then linkmap' "$bysbatch/tasks/task0006.out" ||
  say "task 6 does not say run011 with its count: $(cat "$bysbatch/tasks/task0006.out")"
"$tool" --collect "$bysbatch" 2> "$work/sbatch.err"
status=$?
[ $status = 2 ] || say "--collect after sbatch exits $status"
# The same messages as after make, the redo aside.
sed '$d; s|/by make/|/DIR/|' "$work/make.err" > "$work/a"
sed '$d' "$work/sbatch.err" |
  awk -v d="$bysbatch/" -v to="$work/DIR/" '{ i = index($0, d); if (i > 0) $0 = substr($0, 1, i - 1) to substr($0, i + length(d)); print }' > "$work/b"
cmp -s "$work/a" "$work/b" || say "--collect says otherwise after sbatch: $(diff "$work/a" "$work/b")"
grep -q -- "--array=3,5-6 slurm.sh\$" "$work/sbatch.err" || say "--collect does not name tasks 3, 5 and 6: $(tail -1 "$work/sbatch.err")"
grep -q 'unbroken loop: pedigree 901$' "$work/sbatch.err" || say "--collect does not name the loop of 901: $(cat "$work/sbatch.err")"

# 1005 one-pair families, two affected sibs each, in 1005 runs.
mkdir "$work/big" && cd "$work/big" || exit 1
awk 'BEGIN { for (f = 1; f <= 1005; f++) {
    print f, 1, 0, 0, 3, 0, 0, 1, 0, 1, 1 + f % 3, 2
    print f, 2, 0, 0, 3, 0, 0, 2, 0, 1, 3, 4
    print f, 3, 1, 2, 0, 4, 4, 1, 0, 2, 1 + f % 3, 3
    print f, 4, 1, 2, 0, 0, 0, 2, 0, 2, 2, 4
  } }' > pedin.dat
printf '1\n1 2 3\n0.1\n0.2\n0.1\n0.2\n' > answers.txt
"$tool" -q < answers.txt > /dev/null && "$tool" --split big --max-pedigrees 16 > split.out ||
  { echo "the big study's run or split failed" >&2; exit 1; }
grep -q '^1005 runs in big: 1005 pairs, 16080 copies (at most 1 pair a run)$' split.out &&
  grep -q '(41 tasks of up to 25 runs)' split.out || say "the big split's summary: $(cat split.out)"
grep -qx '#SBATCH --array=1-41' big/slurm.sh || say "1005 runs are not 41 tasks of 25"
(cd big && timeout 400 sbatch --wait --quiet slurm.sh > ../sbatch.out 2>&1) || say "sbatch of the big split failed: $(cat sbatch.out)"
"$tool" --collect big > collect.out 2> collect.err || say "--collect of the big split exits $?: $(head -3 collect.err)"
[ "$(cat collect.out)" = "likelihoods.tsv: 16080 rows, 1005 pairs, 1 evaluation, 0 impossible copies" ] ||
  say "--collect of the big split says: $(cat collect.out)"
cp big/likelihoods.tsv whole.tsv
# Two runs lost, in tasks 1 and 41: --collect names those tasks, and they
# make the two again and pass over their other runs.
rm big/run005/outfile.dat big/run005/unknown.out big/run005/linkmap.out
rm big/run1003/outfile.dat big/run1003/unknown.out big/run1003/linkmap.out
"$tool" --collect big 2> collect2.err
grep -q -- " run005 run1003, or on a cluster: cd big && sbatch --array=1,41 slurm.sh\$" collect2.err ||
  say "--collect does not name tasks 1 and 41: $(cat collect2.err)"
(cd big && timeout 200 sbatch --wait --quiet --array=1,41 slurm.sh > ../sbatch2.out 2>&1) ||
  say "sbatch --array=1,41 failed: $(cat sbatch2.out)"
[ "$(grep -c ': unknown, then linkmap$' big/tasks/task0001.out)" = 1 ] &&
  grep -qx 'run005 (5 of 1005): unknown, then linkmap' big/tasks/task0001.out ||
  say "task 1 again did not make run005 alone: $(cat big/tasks/task0001.out)"
grep -qx 'run1003 (1003 of 1005): unknown, then linkmap' big/tasks/task0041.out ||
  say "task 41 again did not make run1003: $(cat big/tasks/task0041.out)"
"$tool" --collect big > /dev/null || say "--collect after the redo exits $?"
cmp -s whole.tsv big/likelihoods.tsv || say "the table after the redo differs"
[ -n "$(find "$work" -type f -name 'injected*')" ] && say "a command in the directory's name was run"
[ $fail = 0 ] && echo "22 runs in 11 tasks as by make; 1005 runs in 41 tasks, two redone"
exit $fail
