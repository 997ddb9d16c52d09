#!/usr/bin/env bash
# How --split fails, each fault made certain rather than raced:
#
#   faults.sh TOOL EXAMPLEDIR CASE
#
# CASE is one of
#   fulldisk  DIR on a tmpfs too small for it (mounted here; exit 77 where
#             mounting is refused): exit 1, "No space left on device", and
#             nothing of DIR left
#   filesize  under `ulimit -f`: exit 1, "File too large", nothing left
#   signal    SIGINT while --split waits on a pedfile.dat FIFO that was
#             fed part of the file: the process ends by SIGINT once it has
#             removed DIR
#   race      a second --split into DIR: one that finds DIR made but
#             empty (the first held in mkdir(2) by strace; exit 77 without
#             strace), and one while the first waits on a pedfile.dat FIFO:
#             exactly one exits 0, the other exits 1 having removed nothing,
#             and DIR is the whole split
#   args      bad arguments exit 2 and create nothing; refusals exit 1 and
#             leave no DIR; a DIR that is not empty is left as it was
# In every case pedfile.dat, datafile.dat and pedcount.dat are unchanged.
set -u
tool=$(realpath "$1")
example=$(realpath "$2")
case=$3
work=$(mktemp -d)
mounted=""
cleanup() {
  [ -n "$mounted" ] && umount "$mounted"
  rm -rf "$work"
}
trap cleanup EXIT
fail=0
say() { printf '%s\n' "$*" >&2; fail=1; }
cd "$work" || exit 1
cp "$example/pedin.dat" .
"$tool" -q < "$example/answers.txt" > /dev/null || { echo "the run failed" >&2; exit 1; }
sums=$(md5sum pedfile.dat datafile.dat pedcount.dat)

# Runs `--split DIR` (and the arguments after it) expecting status $1 and
# a message that holds $2, and DIR gone.
refused() {
  local want=$1 text=$2 dir=$3
  shift 3
  "$tool" --split "$dir" "$@" 2> err
  local status=$?
  [ $status = "$want" ] || say "--split $dir $*: status $status, not $want"
  grep -q -F -- "$text" err || say "--split $dir $*: no \"$text\" in: $(cat err)"
  [ -e "$dir" ] && say "--split $dir $*: $dir is left"
}

case $case in
  fulldisk)
    mkdir small
    mount -t tmpfs -o size=64k tmpfs small 2> /dev/null || { echo "mount refused: skipped"; exit 77; }
    mounted=$work/small
    refused 1 ": cannot write: No space left on device" small/out
    [ -z "$(ls -A small)" ] || say "the tmpfs is not empty: $(ls -A small)"
    ;;
  filesize)
    # 16 KiB a file: the first run's pedfile.dat is larger.
    (ulimit -f 16 && exec "$tool" --split out) 2> err
    status=$?
    [ $status = 1 ] || say "under ulimit -f: status $status"
    grep -q -F "out/run001/pedfile.dat: cannot write: File too large" err || say "under ulimit -f: $(cat err)"
    [ -e out ] && say "under ulimit -f: out is left"
    ;;
  signal)
    set -m  # a job of its own, which does not ignore SIGINT
    mv pedfile.dat whole
    mkfifo pedfile.dat
    "$tool" --split out 2> err &
    pid=$!
    # Opening the FIFO waits for the tool to open it; 40000 bytes (some
    # pairs and part of one) fit the pipe whole.
    exec 3> pedfile.dat
    head -c 40000 whole >&3
    # The tool has made DIR before its first read of pedfile.dat, and then
    # reads nothing else: DIR there and the process in read(2) means it
    # has taken all 40000 bytes and waits for more.
    for _ in $(seq 200); do
      [ -d out ] && read -r call _ < "/proc/$pid/syscall" && [ "$call" = 0 ] && break
      sleep 0.05
    done
    [ "$call" = 0 ] || say "the tool did not come to wait on the FIFO"
    [ -s out/run001/pedfile.dat ] || [ -d out/run001 ] || say "no run begun before the signal"
    kill -INT $pid
    wait $pid
    status=$?
    exec 3>&-
    [ $status = 130 ] || say "after SIGINT: status $status, not 130"
    grep -q "^sibexpand: pedfile.dat:[0-9]*: cannot read: interrupted by signal 2\$" err || say "after SIGINT: $(cat err)"
    [ -e out ] && say "after SIGINT: out is left: $(ls -R out | head)"
    rm pedfile.dat
    mv whole pedfile.dat
    ;;
  race)
    strace -o /dev/null true 2> /dev/null || { echo "no strace that works here: skipped"; exit 77; }
    # Whole: every run's pedfile.dat and datafile.dat, the tables, no claim.
    whole() {
      [ -f "$1/runs.tsv" ] && [ -f "$1/copies.tsv" ] && [ -f "$1/Makefile" ] || return 1
      [ -e "$1/.sibexpand-split" ] && return 1
      cat "$1"/run*/pedfile.dat | cmp -s - pedfile.dat || return 1
      for d in "$1"/run*/; do cmp -s "$d/datafile.dat" datafile.dat || return 1; done
    }
    strace -f -o /dev/null -e trace=mkdir,mkdirat -e inject=mkdir,mkdirat:delay_exit=1500000:when=1 \
      "$tool" --split race 2> err1 &
    first=$!
    for _ in $(seq 100); do [ -d race ] && break; sleep 0.02; done
    "$tool" --split race 2> err2
    second=$?
    wait $first
    first=$?
    [ "$first$second" = 10 ] || [ "$first$second" = 01 ] ||
      say "two splits, one held in mkdir: statuses $first and $second: $(cat err1 err2)"
    grep -q -F "race: cannot make the directory: " err1 err2 || say "two splits: $(cat err1 err2)"
    whole race || say "two splits, one held in mkdir: race is not whole: $(ls -A race)"
    rm -rf race

    mv pedfile.dat whole
    mkfifo pedfile.dat
    "$tool" --split race 2> err1 &
    first=$!
    exec 3> pedfile.dat
    head -c 40000 whole >&3
    for _ in $(seq 200); do [ -d race/run001 ] && break; sleep 0.05; done
    mkdir other && cp whole other/pedfile.dat && cp datafile.dat pedcount.dat other/
    (cd other && "$tool" --split ../race) 2> err2
    second=$?
    tail -c +40001 whole >&3
    exec 3>&-
    wait $first
    first=$?
    rm pedfile.dat
    mv whole pedfile.dat
    [ "$first" = 0 ] || say "the first split, fed slowly: status $first: $(cat err1)"
    [ "$second" = 1 ] && grep -q -x "sibexpand: ../race: cannot make the directory: another --split is writing into it" err2 ||
      say "a split while another writes: status $second: $(cat err2)"
    whole race || say "a split while another writes: race is not whole: $(ls -A race)"
    ;;
  args)
    while IFS='|' read -r args message; do
      read -r -a words <<< "$args"
      "$tool" "${words[@]}" > out.txt 2> err
      status=$?
      [ $status = 2 ] || say "$args: status $status, not 2"
      [ "$(head -1 err)" = "sibexpand: $message" ] || say "$args: $(head -1 err)"
      grep -q '^Usage: sibexpand --split DIR' err || say "$args: no usage"
      [ -s out.txt ] && say "$args: wrote to standard output"
      [ -e d ] || [ -e e ] && say "$args: made a directory"
    done <<'CASES'
--split|--split needs a directory
--split d --max-loci|--max-loci needs a positive whole number
--split d --max-loci 0|--max-loci needs a positive whole number, not "0"
--split d --max-persons -5|--max-persons needs a positive whole number, not "-5"
--split d --max-alleles 2x|--max-alleles needs a positive whole number, not "2x"
--split d --max-pedigrees 1 --max-pedigrees 2|--max-pedigrees is given twice
--split d --split e|--split is given twice
--split d --collect e|--split and --collect do not go together
--max-loci 7|the --max- options go with --split DIR
--collect d --max-loci 7|the --max- options go with --split, not --collect
--split d --check|"--check" does not go with --split or --collect
--split -d|--split needs a directory, not "-d" (write ./-d for one whose name begins with -)
--split d --runs-per-task 0|--runs-per-task needs a positive whole number, not "0"
--runs-per-task 3|--runs-per-task goes with --split DIR
--collect d --runs-per-task 2|--runs-per-task goes with --split, not --collect
CASES
    refused 1 "datafile.dat:1: 4 loci (2 markers and the two genes), more than the linkage program holds (--max-loci 3)" d --max-loci 3
    refused 1 "needs 16 pedigrees in one run, more than --max-pedigrees 15" d --max-pedigrees 15
    refused 1 "cannot make the directory: No such file or directory" nowhere/d
    mkdir full && touch full/mine
    "$tool" --split full 2> err
    [ $? = 1 ] && grep -q "^sibexpand: full: cannot make the directory: exists and is not empty\$" err ||
      say "a DIR not empty: $(cat err)"
    [ "$(ls -A full)" = mine ] || say "a DIR not empty was changed"
    cp pedcount.dat kept && echo "pedcount =          1" > pedcount.dat
    refused 1 "pedcount.dat:1: counts 1 pair, but pedfile.dat holds" d
    mv kept pedcount.dat
    ;;
  *) echo "faults.sh: no case $case" >&2; exit 2 ;;
esac
[ "$(md5sum pedfile.dat datafile.dat pedcount.dat)" = "$sums" ] || say "the run's files changed"
exit $fail
