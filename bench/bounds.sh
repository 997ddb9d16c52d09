#!/usr/bin/env bash
# Holds every mode of the release build to its memory and time bounds on
# the largest inputs the tool's limits allow, and on the first half of
# each, so that what grows with the input shows:
#
#   mode                 input (bench/gen.awk)
#   run                  wide: 500 pedigrees of 20 persons, 45 pairs each
#                        (770 MB of pedfile.dat)
#   run                  many: 10000 pedigrees of 20 persons (the most
#                        pedin.dat holds)
#   run                  untyped: many with its founders untyped and its
#                        children's alleles at random, every family at
#                        fault as a whole
#   --check              loops: many, every pedigree with findings
#   --check              untyped
#   --check --tsv        loops
#   --fill-links         many
#   --fill-links --pre   many without columns 5, 6, 7 and 9
#   --recode-alleles     many
#   --renumber           many
#   --report FILE        loops
#   --split DIR          wide's pedfile.dat, --max-loci 7 (7500 runs)
#   --collect DIR        that split, a table of 4 evaluations in every run
#                        (1440000 rows)
#
# and then, once each, files that claim more than they hold: pedcount.dat,
# datafile.dat, runs.tsv, copies.tsv and an outfile.dat linked to
# /dev/zero, and a runs.tsv whose last run ends at copy 2000000000 or at
# 7200000 (the most a study holds): each must be refused within 20 MB.
#
# Each is run RUNS times on the half (the first half of the pedigrees) and
# on the whole; the table gives the least wall time of each (the run the
# machine's load disturbed least), their ratio, and the greatest peak
# resident memory of each. A mode keeps to its bounds where its peak
# memory on the whole is at most its bound in MB (10^6 bytes) and at most
# 1 MB above that on the half (memory that does not grow with the input),
# its wall time on the whole at most its bound in seconds, and, where its
# processor time (user and system) on the whole is above 0.2 s, that at
# most 2.5 times its processor time on the half (time linear in the
# input, with room for noise; below 0.2 s the start of a process and the
# machine's load outweigh the input, and the wall time of the modes that
# write hundreds of MB moves with the system's write-back, not with them). A bound
# marked "held" is that of a mode that holds what it writes until the
# whole input is read, so as to write nothing where it refuses (the modes
# that write pedin.dat again), or the whole study, to order its page
# (--report): its memory grows with the input and is bounded by the
# limits of pedin.dat, so only the bound on the whole holds it. Modes this build lacks are listed as such. Exits 1 where a
# bound is missed.
#
#   bench/bounds.sh [RUNS]     RUNS timed runs of each (at least 3, default 5)
#
# BENCH_DIR names the scratch directory (default build/bench-bounds); it
# needs about 3 GB free, and is removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/setup.sh
benchsetup bounds.sh 3 5 bench-bounds 3000 "$@"
benchprogs measure
has() { "$tool" --help 2>&1 | grep -q -w -e "$1"; }

# The inputs: each case whole (DIR/CASE/whole) and its first half (DIR/CASE/half).
for c in wide many loops untyped; do
  mkdir -p "$work/$c/whole" "$work/$c/half"
  awk -v case=$c -v dir="$work/$c/whole" -f bench/gen.awk
  cp "$work/$c/whole/answers" "$work/$c/half/"
  first=$(awk 'NR == 1 { print $1 }' "$work/$c/whole/pedin.dat")
  last=$(awk 'END { print $1 }' "$work/$c/whole/pedin.dat")
  awk -v upto=$(((first + last) / 2)) '$1 <= upto' "$work/$c/whole/pedin.dat" >"$work/$c/half/pedin.dat"
done
for part in whole half; do
  mkdir -p "$work/pre/$part"
  awk '{ line = $1 " " $2 " " $3 " " $4 " " $8 " " $10
         for (i = 11; i <= NF; i++) line = line " " $i
         print line }' "$work/many/$part/pedin.dat" >"$work/pre/$part/pedin.dat"
  cp "$work/many/$part/answers" "$work/pre/$part/"
  # pedfile.dat, datafile.dat and pedcount.dat of wide for --split.
  (cd "$work/wide/$part" && "$tool" -q <answers >/dev/null)
done

# One mode: NAME BOUND-MB CASE STATUS OPTION... run in CASE's directory,
# RUNS times on each part; NAME's figures into $work/NAME.*. The output
# goes to out.txt, removed with the mode's other outputs before each run.
bad=0
report() {  # NAME BOUND-MB BOUND-S [held]
  local h w hc wc hm wm held=${4:-}
  h=$(sort -g "$work/$1.half.times" | head -1)
  w=$(sort -g "$work/$1.whole.times" | head -1)
  hc=$(sort -g "$work/$1.half.cpu" | head -1)
  wc=$(sort -g "$work/$1.whole.cpu" | head -1)
  hm=$(sort -n "$work/$1.half.rss" | tail -1)
  wm=$(sort -n "$work/$1.whole.rss" | tail -1)
  awk -v n="$1" -v b="$2" -v bs="$3" -v held="$held" -v h="$h" -v w="$w" -v hc="$hc" -v wc="$wc" -v hm="$hm" -v wm="$wm" 'BEGIN {
    hmb = hm * 1024 / 1e6; wmb = wm * 1024 / 1e6; r = hc > 0 ? wc / hc : 1
    ok = wmb <= b && (held != "" || wmb <= hmb + 1) && w <= bs && (wc <= 0.2 || r <= 2.5)
    printf "%-22s %8.3f %8.3f %6.2f %6.1f %8.1f %8.1f %6d %-4s %s\n", n, h, w, r, bs, hmb, wmb, b, held, ok ? "ok" : "MISSED"
    exit ok ? 0 : 1 }' >>"$work/table" || bad=1
}
mode() {  # NAME BOUND-MB[:held] BOUND-S CASE STATUS ARG...
  local name=$1 bound=${2%:held} held= seconds=$3 case=$4 want=$5
  [ "$2" != "$bound" ] && held=held
  shift 5
  for part in half whole; do
    local dir=$work/$case/$part
    : >"$work/$name.$part.times"
    : >"$work/$name.$part.rss"
    : >"$work/$name.$part.cpu"
    for ((i = 0; i <= runs; i++)); do  # run 0 warms the caches
      (cd "$dir" && rm -rf out.txt page.html D S/likelihoods.tsv && sync)
      local status=0
      (cd "$dir" && "$measure" "$work/fig" "$tool" "$@" <"$dir/answers" >"$dir/out.txt" 2>"$dir/err.txt") || status=$?
      if [ "$status" -ne "$want" ]; then
        echo "bench/bounds.sh: $name on $case/$part exited $status, not $want:" >&2
        head -3 "$dir/err.txt" >&2
        exit 1
      fi
      [ "$i" -eq 0 ] && continue
      field "$work/fig" 1 >>"$work/$name.$part.times"
      awk '{ print $2 + $3 }' "$work/fig" >>"$work/$name.$part.cpu"
      field "$work/fig" 4 >>"$work/$name.$part.rss"
    done
  done
  report "$name" "$bound" "$seconds" "$held"
}
lacks() { printf '%-22s %s\n' "$1" "not in this build" >>"$work/table"; }

: >"$work/table"
echo "Timing the modes, $runs runs of each on each half and whole..."
mode "run (wide)" 20 3 wide 0 -q
mode "run (many)" 20 0.5 many 0 -q
mode "run (untyped)" 20 0.5 untyped 0
mode "--check" 20 0.5 loops 1 --check
mode "--check (untyped)" 20 0.5 untyped 1 --check
if has --tsv; then mode "--check --tsv" 20 0.5 loops 1 --check --tsv; else lacks "--check --tsv"; fi
mode "--fill-links" 20:held 0.5 many 0 --fill-links
if has --pre; then mode "--fill-links --pre" 20:held 0.5 pre 0 --fill-links --pre; else lacks "--fill-links --pre"; fi
if has --recode-alleles; then mode "--recode-alleles" 20:held 0.5 many 0 --recode-alleles; else lacks "--recode-alleles"; fi
if has --renumber; then mode "--renumber" 20:held 0.5 many 0 --renumber; else lacks "--renumber"; fi
if has --report; then mode "--report FILE" 40:held 2 loops 1 --report page.html; else lacks "--report FILE"; fi
mode "--split DIR" 20 5 wide 0 --split D --max-loci 7
# --collect reads a split that stays: made once per part, with its tables.
for part in half whole; do
  (cd "$work/wide/$part" && "$tool" --split S --max-loci 7 && awk -v dir=S -v evals=4 -f "$root/bench/tables.awk" S/runs.tsv)
done
mode "--collect DIR" 20 5 wide 0 --collect S

# Files that claim more than they hold, each given once to the mode that
# reads it: a link to /dev/zero, or a row that names two thousand million
# copies. Each is refused (the status given) within the 20 MB of the mode.
claims() {  # NAME STATUS ARG... (run in $work/claims/CASE, made by the caller)
  local name=$1 want=$2 status=0
  shift 2
  (cd "$work/claims/$name" && "$measure" "$work/fig" "$tool" "$@" >out.txt 2>err.txt) || status=$?
  local mb
  mb=$(awk '{ printf "%.1f", $4 * 1024 / 1e6 }' "$work/fig")
  awk -v n="$name" -v s="$status" -v w="$want" -v mb="$mb" -v why="$(head -c 70 "$work/claims/$name/err.txt" | head -1)" 'BEGIN {
    ok = s == w && mb <= 20
    printf "%-34s %6d %8.1f %-4s %s\n", n, s, mb, ok ? "ok" : "MISSED", why
    exit ok ? 0 : 1 }' >>"$work/claims.table" || bad=1
}
: >"$work/claims.table"
cohort() {  # NAME: the cohort example's run and split into $work/claims/NAME
  mkdir -p "$work/claims/$1"
  (cd "$work/claims/$1" && cp "$root/examples/cohort/pedin.dat" . && "$tool" -q <"$root/examples/cohort/answers.txt" >/dev/null &&
    "$tool" --split S >/dev/null && awk -v dir=S -v evals=4 -f "$root/bench/tables.awk" S/runs.tsv)
}
cohort pedcount-zero && ln -sf /dev/zero "$work/claims/pedcount-zero/pedcount.dat"
claims pedcount-zero 1 --split D
cohort datafile-zero && ln -sf /dev/zero "$work/claims/datafile-zero/datafile.dat"
claims datafile-zero 1 --split D
cohort runs-zero && ln -sf /dev/zero "$work/claims/runs-zero/S/runs.tsv"
claims runs-zero 2 --collect S
cohort runs-huge && sed -i '$ s/^\([^\t]*\t[^\t]*\t\)[0-9]*/\12000000000/' "$work/claims/runs-huge/S/runs.tsv"
claims runs-huge 2 --collect S
cohort runs-claims-7200000 && sed -i '$ s/^\([^\t]*\t[^\t]*\t\)[0-9]*/\17200000/' "$work/claims/runs-claims-7200000/S/runs.tsv"
claims runs-claims-7200000 2 --collect S
cohort outfile-zero && ln -sf /dev/zero "$work/claims/outfile-zero/S/run001/outfile.dat"
claims outfile-zero 2 --collect S
cohort copies-zero && ln -sf /dev/zero "$work/claims/copies-zero/S/copies.tsv"
claims copies-zero 2 --collect S

echo
echo "sibexpand $("$tool" --version | awk '{ print $2 }'), $(nproc) processors," \
  "$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo), $(stat -f -c %T "$work")"
echo "The fastest of $runs runs; wall times in seconds; growth: processor time (user and"
echo "system), whole / half; peak resident memory in"
echo "MB (10^6 bytes), the greatest over the runs; bounds: at most those seconds and MB on"
echo "the whole, at most 1 MB more than on the half (held: not asked), and above 0.2 s of"
echo "processor time a growth of at most 2.5."
echo
printf '%-22s %8s %8s %6s %6s %8s %8s %6s\n' mode "half s" "whole s" growth "s max" "half MB" "whole MB" "MB max"
cat "$work/table"
echo
echo "Files that claim more than they hold: the status (the refusal's), peak MB, at most 20:"
printf '%-34s %6s %8s\n' "file" status MB
cat "$work/claims.table"
exit $bad
