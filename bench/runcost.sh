#!/usr/bin/env bash
# Measures what one run of the linkage programs costs at 4, 5 and 6 loci:
# the wall time and the peak memory of Debian's `unknown` and `linkmap` on
# a full run of 9 pairs (144 pedigrees, the most a run holds), the figures
# behind the README's cost guidance and slurm.sh's --mem.
#
#   bench/runcost.sh [RUNS [LOCI...]]   RUNS timed runs at each number of
#                                       loci (at least 1, default 3); LOCI
#                                       4 to 7 (default 4 5 6)
#
# The study: 9 families of two typed founders and three typed children, two
# of them affected, markers of 6, 8, 5, 6 and 7 alleles (the first 2, 3 or
# 4 of them), the genes at the second and last places of the order, every
# fraction 0.1. A run at 6 loci holds about 4.5 GB: it needs that much
# free memory (the script refuses below 6 GB of MemAvailable), and about a
# minute.
#
# BENCH_DIR names the scratch directory (default build/bench-runcost),
# removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/setup.sh
runs=${1:-3}
alleles=${BENCH_ALLELES:-6 8 5 6 7}
shift $(($# > 0 ? 1 : 0))
loci=("$@")
[ ${#loci[@]} -gt 0 ] || loci=(4 5 6)
benchsetup runcost.sh 1 3 bench-runcost 0 "$runs"
benchprogs measure
for prog in unknown linkmap; do
  command -v "$prog" > /dev/null || { echo "bench/runcost.sh: $prog is not installed" >&2; exit 1; }
done
avail=$(awk '/^MemAvailable:/ { print int($2 / 1024) }' /proc/meminfo)
for l in "${loci[@]}"; do
  if [ "$l" -lt 4 ] || [ "$l" -gt 7 ]; then
    echo "bench/runcost.sh: LOCI are 4 to 7, not $l" >&2
    exit 2
  fi
  if [ "$l" -ge 6 ] && [ "$avail" -lt 6000 ]; then
    echo "bench/runcost.sh: $avail MB available, a run at $l loci needs about 4.5 GB" >&2
    exit 1
  fi
done

results=()
for l in "${loci[@]}"; do
  m=$((l - 2))
  dir=$work/loci$l
  mkdir -p "$dir"
  awk -v m="$m" -v out="$dir" -v alleles="$alleles" 'BEGIN {
    split(alleles, na, " ")
    seed = 12345
    for (f = 1; f <= 9; f++)
      for (p = 1; p <= 5; p++) {
        line = (100 + f) " " p " " (p <= 2 ? "0 0" : "1 2") " " (p == 1 ? 1 : p == 2 ? 2 : 1 + p % 2) \
          " " (p >= 4 ? 2 : 1)
        for (k = 1; k <= m; k++) {
          # Founders draw their alleles; a child takes one from each parent.
          for (s = 1; s <= 2; s++) {
            seed = (seed * 48271) % 2147483647
            g[p, k, s] = p <= 2 ? 1 + seed % na[k] : g[s, k, 1 + seed % 2]
          }
          line = line " " g[p, k, 1] " " g[p, k, 2]
        }
        print line > (out "/pre.dat")
      }
    # The order: marker 1, gene 1, markers 2 to m, gene 2.
    order = "1 " (m + 1)
    for (k = 2; k <= m; k++) order = order " " k
    order = order " " (m + 2)
    print m > (out "/answers")
    print order > (out "/answers")
    for (k = 1; k <= 2 * (m + 1); k++) print "0.1" > (out "/answers")
  }'
  (
    cd "$dir"
    cp pre.dat pedin.dat
    "$tool" --fill-links --pre --markers "$m" > filled && mv filled pedin.dat
    "$tool" -q < answers > /dev/null
    "$tool" --split runs > /dev/null
    [ "$(($(wc -l < runs/runs.tsv) - 1))" = 1 ] || { echo "bench/runcost.sh: the study is not one run" >&2; exit 1; }
  )
  : > "$dir/times"
  for ((i = 1; i <= runs; i++)); do
    (
      cd "$dir/runs/run001"
      rm -f outfile.dat
      "$measure" ../../u$i unknown < /dev/null > unknown.out 2>&1
      "$measure" ../../l$i linkmap < /dev/null > linkmap.out 2>&1
      [ -s outfile.dat ] || { echo "bench/runcost.sh: linkmap at $l loci left no outfile.dat" >&2; exit 1; }
    )
    echo "$(field "$dir/u$i" 1) $(field "$dir/l$i" 1) $(field "$dir/l$i" 4) $(field "$dir/u$i" 4)" >> "$dir/times"
  done
  results+=("$(awk -v l="$l" '{ w = $1 + $2; if (w > wmax) wmax = w; if (wmin == "" || w < wmin) wmin = w
      if ($3 > r) r = $3; if ($4 > r) r = $4 }
    END { printf "%-5s %8.2f %8.2f %10.0f\n", l, wmin, wmax, r / 1024 }' "$dir/times")")
  rm -rf "$dir/runs"
done

echo
echo "sibexpand $("$tool" --version | awk '{ print $2 }'), $(nproc) processors," \
  "$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)"
echo "One run of 9 pairs (144 pedigrees, 720 persons), unknown then linkmap; $runs timed runs each."
printf '%-5s %8s %8s %10s\n' loci "min s" "max s" "peak MiB"
printf '%s\n' "${results[@]}"
