#!/usr/bin/env bash
# Compares two builds of sibexpand byte for byte: every run of OLD and NEW
# on the same input must show the same standard output and error, leave
# the same files and exit with the same status. For a change that must not
# change what the tool writes (a faster writer, say), with OLD a build of
# the last commit or of main.
#
#   bench/compare.sh OLD NEW [STUDIES]
#
# Inputs: each example, each end-to-end case's pedin.dat and answers, the
# bench's studies (bench/gen.awk), STUDIES random ones (default 300,
# bench/randstudy.awk) and STUDIES more whose founders are mostly untyped.
# Each goes through every mode: a complete run, -q, --check, --check
# --tsv, --fill-links, --fill-links --pre, --recode-alleles, --renumber,
# --report, and
# a complete run whose pedfile.dat is cut by --split (with --max-loci 7,
# so that studies of 5 markers are cut too), given made-up tables of
# likelihoods (bench/tables.awk) and gathered by --collect (the memory
# free that the split's summary names, and the jobs of make that follow
# from it, are left out). Prints one line per difference and a count at
# the end; exit status 1 when any was found. Scratch files go to
# COMPARE_DIR (default build/compare; the wide study needs about 6 GB),
# removed at the end.
set -uo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 2 ]; then
  echo "usage: bench/compare.sh OLD NEW [STUDIES]" >&2
  exit 2
fi
root=$PWD
old=$(realpath "$1")
new=$(realpath "$2")
studies=${3:-300}
work=${COMPARE_DIR:-$PWD/build/compare}
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

differ=0
inputs=0

# Runs the tool $1 in directory $2 on the input folder $3 (pedin.dat,
# answers) with the arguments after them; leaves its console and status
# beside the files it wrote.
runone() {
  local tool=$1 dir=$2 in=$3
  shift 3
  rm -rf "$dir"
  mkdir -p "$dir"
  [ -f "$in/pedin.dat" ] && cp "$in/pedin.dat" "$dir/"
  local answers=/dev/null
  [ -f "$in/answers" ] && answers=$in/answers
  (cd "$dir" && "$tool" "$@" <"$answers" >stdout 2>stderr; echo $? >status)
}

# The handover in directory $2 by the tool $1: a complete run (runone has
# left it there), --split into runs/, a table of likelihoods in every run
# that runs.tsv lists, and --collect; each with its console and status.
handover() {
  local tool=$1 dir=$2
  (
    cd "$dir" || exit
    "$tool" --split runs --max-loci 7 </dev/null >split.stdout 2>split.stderr
    echo $? >split.status
    # The memory that the machine has free changes from run to run, and
    # with it the jobs that make is told to run at once.
    sed -i -E 's/here [0-9]+ MB are available/here N MB are available/; s/make (.*)-j [0-9]+/make \1-j N/g' split.stdout
    [ -f runs/runs.tsv ] && awk -v dir=runs -f "$root/bench/tables.awk" runs/runs.tsv
    "$tool" --collect runs </dev/null >collect.stdout 2>collect.stderr
    echo $? >collect.status
  )
}

# Input folder $1, named $2 in the report: every mode through both builds.
compare() {
  local in=$1 name=$2 mode
  inputs=$((inputs + 1))
  for mode in run -q --check '--check --tsv' --fill-links '--fill-links --pre' \
      --recode-alleles --renumber '--report page.html' --split; do
    local args=()
    case $mode in
      run | --split) ;;
      *) read -ra args <<<"$mode" ;;
    esac
    runone "$old" "$work/old" "$in" "${args[@]}"
    runone "$new" "$work/new" "$in" "${args[@]}"
    if [ "$mode" = --split ]; then
      handover "$old" "$work/old"
      handover "$new" "$work/new"
    fi
    if ! diff -rq "$work/old" "$work/new" >"$work/diff"; then
      differ=$((differ + 1))
      echo "$name ($mode): $(tr '\n' ';' <"$work/diff" | sed "s#$work/##g")"
    fi
  done
}

# A folder of pedin.dat and answers made from $1 (pedin.dat) and $2.
stage() {
  local dir=$work/in/$3
  mkdir -p "$dir"
  [ -f "$1" ] && cp "$1" "$dir/pedin.dat"
  [ -f "$2" ] && cp "$2" "$dir/answers"
  echo "$dir"
}

for ex in examples/*/; do
  [ -f "$ex/pedin.dat" ] || continue
  compare "$(stage "$ex/pedin.dat" "$ex/answers.txt" "ex-$(basename "$ex")")" "example $(basename "$ex")"
done
for c in tests/cases/*/; do
  name=$(basename "$c")
  ped=$c/pedin.dat answers=$c/answers
  if [ -f "$c/fixture" ]; then
    fix=tests/fixtures/$(cat "$c/fixture")
    [ -f "$ped" ] || ped=$fix/pedin.dat
    [ -f "$answers" ] || answers=$fix/answers
  fi
  [ -f "$ped" ] || continue
  compare "$(stage "$ped" "$answers" "case-$name")" "case $name"
done
for name in wide many pairs typical loops faulty untyped pre; do
  dir=$work/in/bench-$name
  mkdir -p "$dir"
  awk -v case="$name" -v dir="$dir" -f bench/gen.awk
  compare "$dir" "bench $name"
  rm -rf "$dir"
done
for ((s = 1; s <= studies; s++)); do
  dir=$work/in/study-$s
  mkdir -p "$dir"
  awk -v seed="$s" -v dir="$dir" -f bench/randstudy.awk
  compare "$dir" "study $s"
  rm -rf "$dir"
  mkdir -p "$dir"
  awk -v seed="$s" -v dir="$dir" -v untyped=1 -f bench/randstudy.awk
  compare "$dir" "untyped study $s"
  rm -rf "$dir"
done
echo "$inputs inputs, 9 modes each: $differ runs differ"
[ "$differ" -eq 0 ]
