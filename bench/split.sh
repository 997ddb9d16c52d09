#!/usr/bin/env bash
# Benchmarks `sibexpand --split` and `sibexpand --collect` on the `wide`
# study of bench/gen.awk (770 MB of pedfile.dat, 5 markers: 7 loci).
#
#   bench/split.sh [RUNS]      RUNS timed runs of each (at least 5, default 7)
#
# --split DIR --max-loci 7 (7500 runs of 3 pairs, each in a folder of its
# own) is timed against two yardsticks, in runs that take turns with it:
#   cp      `cp pedfile.dat DIR/`: the same bytes into one file
#   layout  bench/splitlimit.cc: the same folders and files with the same
#           bytes, made with mkdir, open and one write each from the mapped
#           pedfile.dat and nothing else, the least any program could do
#           for that layout
#   folders `splitlimit --empty`: the same folders and files left empty,
#           what the layout costs before a byte is written; where it takes
#           longer than 1.3 times cp, no split into a folder per run meets
#           the target
# Before each timed run DIR is removed and the disk synced. The table
# gives the medians and the median of the per-run ratios with their
# interquartile range; the target is --split within 1.3 times cp.
#
# --collect is timed on the same split with made-up tables of likelihoods
# in every run, of 1 and of 4 evaluations: linear in the tables' size, the
# second takes about four times the first. Its yardstick, in runs that
# take turns with it: `readlimit --bytes-publish` (bench/readlimit.cc)
# reading copies.tsv and every outfile.dat and writing as many bytes as
# likelihoods.tsv holds, under a temporary name then synced and renamed
# as --collect publishes its table (whole or absent), the least any
# program could do for the same table; the target is --collect within 2
# times that.
#
# BENCH_DIR names the scratch directory (default build/bench-split); it
# needs about 2.5 GB free, and is removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/setup.sh
benchsetup split.sh 5 7 bench-split 2500 "$@"
benchprogs measure splitlimit readlimit

dir=$work/wide
mkdir -p "$dir"
awk -v case=wide -v dir="$dir" -f bench/gen.awk
cd "$dir"
"$tool" -q < answers > /dev/null
echo "wide: $(stat -c %s pedfile.dat) bytes of pedfile.dat"

# A first split, untimed, warms the caches and gives the layout.
"$tool" --split warm --max-loci 7 > /dev/null
sizes=$(awk -F'\t' 'NR > 1 { print $1 }' warm/runs.tsv | while read -r r; do stat -c %s "warm/$r/pedfile.dat"; done)
nruns=$(($(wc -l < warm/runs.tsv) - 1))
echo "--split --max-loci 7: $nruns runs"

clean() { rm -rf D; sync; }
: > split.times; : > cp.times; : > layout.times; : > folders.times; : > cp.ratios; : > layout.ratios
: > folders.ratios; : > split.rss
for ((i = 1; i <= runs; i++)); do
  clean
  "$measure" s$i "$tool" --split D --max-loci 7 > /dev/null
  clean
  mkdir D
  "$measure" c$i cp pedfile.dat D/
  clean
  # shellcheck disable=SC2086
  "$measure" l$i "$work/splitlimit" pedfile.dat datafile.dat D $sizes
  clean
  # shellcheck disable=SC2086
  "$measure" f$i "$work/splitlimit" --empty pedfile.dat datafile.dat D $sizes
  s=$(field s$i 1); c=$(field c$i 1); l=$(field l$i 1); f=$(field f$i 1)
  echo "$s" >> split.times; echo "$c" >> cp.times; echo "$l" >> layout.times; echo "$f" >> folders.times
  field s$i 4 >> split.rss
  awk -v s="$s" -v c="$c" 'BEGIN { print s / c }' >> cp.ratios
  awk -v s="$s" -v l="$l" 'BEGIN { print s / l }' >> layout.ratios
  awk -v f="$f" -v c="$c" 'BEGIN { print f / c }' >> folders.ratios
done
clean
each() { awk -v f="$2" '{ printf " " f, $1 }' "$1"; }
echo "  --split:$(each split.times %.3f)"
echo "  cp:     $(each cp.times %.3f)"
echo "  layout: $(each layout.times %.3f)"
echo "  folders:$(each folders.times %.3f)"

# --collect: made-up tables of 1 and of 4 evaluations in every run.
for evals in 1 4; do
  awk -v dir=warm -v evals="$evals" -f "$root/bench/tables.awk" warm/runs.tsv
  : > collect$evals.times; : > floor$evals.times; : > floor$evals.ratios; : > collect$evals.rss
  "$tool" --collect warm > /dev/null
  bytes=$(stat -c %s warm/likelihoods.tsv)
  for ((i = 1; i <= runs; i++)); do
    rm -f warm/likelihoods.tsv; sync
    "$measure" k$i "$tool" --collect warm > /dev/null
    rm -f limit.tsv; sync
    "$measure" r$i "$work/readlimit" --bytes-publish limit.tsv "$bytes" warm/copies.tsv warm/run*/outfile.dat > /dev/null
    k=$(field k$i 1); r=$(field r$i 1)
    echo "$k" >> collect$evals.times; echo "$r" >> floor$evals.times
    field k$i 4 >> collect$evals.rss
    awk -v k="$k" -v r="$r" 'BEGIN { print k / r }' >> floor$evals.ratios
  done
  rm -f limit.tsv
  rows[$evals]=$(($(wc -l < warm/likelihoods.tsv) - 1))
  echo "  --collect, $evals evaluation(s):$(each collect$evals.times %.3f)"
  echo "  its floor:              $(each floor$evals.times %.3f)"
done

echo
echo "sibexpand $("$tool" --version | awk '{ print $2 }'), $(nproc) processors," \
  "$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo), $(stat -f -c %T .)"
echo "Medians of $runs runs; times in seconds; ratios: the median of the per-run ratios and"
echo "their interquartile range."
echo
r=$(quantile 0.5 < cp.ratios)
ok=$(awk -v r="$r" 'BEGIN { print r <= 1.3 ? "ok" : "MISSED" }')
printf '%-22s %8s\n' "--split --max-loci 7" "$(printf %.3f "$(quantile 0.5 < split.times)")"
printf '%-22s %8s   ratio %.2f (%.2f-%.2f), target <= 1.3 %s\n' "cp pedfile.dat DIR/" \
  "$(printf %.3f "$(quantile 0.5 < cp.times)")" "$r" "$(quantile 0.25 < cp.ratios)" "$(quantile 0.75 < cp.ratios)" "$ok"
printf '%-22s %8s   ratio %.2f (%.2f-%.2f)\n' "layout (splitlimit)" \
  "$(printf %.3f "$(quantile 0.5 < layout.times)")" "$(quantile 0.5 < layout.ratios)" \
  "$(quantile 0.25 < layout.ratios)" "$(quantile 0.75 < layout.ratios)"
printf '%-22s %8s   %.2f (%.2f-%.2f) times cp\n' "folders, empty files" \
  "$(printf %.3f "$(quantile 0.5 < folders.times)")" "$(quantile 0.5 < folders.ratios)" \
  "$(quantile 0.25 < folders.ratios)" "$(quantile 0.75 < folders.ratios)"
printf '%-22s %8s MB\n' "--split peak RSS" "$(awk -v k="$(sort -n split.rss | tail -1)" 'BEGIN { printf "%.1f", k * 1024 / 1e6 }')"
c1=$(quantile 0.5 < collect1.times); c4=$(quantile 0.5 < collect4.times)
printf '%-22s %8.3f   %d rows\n' "--collect, 1 table" "$c1" "${rows[1]}"
printf '%-22s %8.3f   %d rows, %.2f times the time for %.2f times the rows\n' "--collect, 4 tables" "$c4" \
  "${rows[4]}" "$(awk -v a="$c1" -v b="$c4" 'BEGIN { print b / a }')" "$(awk -v a="${rows[1]}" -v b="${rows[4]}" 'BEGIN { print b / a }')"
for evals in 1 4; do
  r=$(quantile 0.5 < floor$evals.ratios)
  ok=$(awk -v r="$r" 'BEGIN { print r <= 2 ? "ok" : "MISSED" }')
  printf '%-22s %8.3f   --collect %.2f (%.2f-%.2f) times it, target <= 2 %s\n' "floor, $evals table(s)" \
    "$(quantile 0.5 < floor$evals.times)" "$r" "$(quantile 0.25 < floor$evals.ratios)" \
    "$(quantile 0.75 < floor$evals.ratios)" "$ok"
done
printf '%-22s %8s MB\n' "--collect peak RSS" "$(awk -v k="$(cat collect1.rss collect4.rss | sort -n | tail -1)" 'BEGIN { printf "%.1f", k * 1024 / 1e6 }')"
