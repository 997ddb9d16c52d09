#!/usr/bin/env bash
# Benchmarks `sibexpand --check` and `sibexpand --fill-links` of the release
# build on the loops case of bench/gen.awk (10000 pedigrees of 20 persons,
# 5 markers, every chain of children going round) against the read limit
# of bench/run.sh's many case, bench/readlimit.cc on the same pedin.dat.
# Prints per mode the median wall time, the limit's, the median and the
# interquartile range of the per-run ratios mode / limit, and the peak
# resident memory. Targets as for many: a ratio of at most 1.2 and at most
# 20 MB.
#
#   bench/modes.sh [RUNS]      RUNS timed runs of each (at least 5, default 7)
#
# BENCH_DIR names the scratch directory (default build/bench-modes); it is
# removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
target=1.2
memtarget=20

runs=${1:-7}
if ! [[ $runs =~ ^[0-9]+$ ]] || [ "$runs" -lt 5 ]; then
  echo "bench/modes.sh: RUNS must be a number of at least 5" >&2
  exit 2
fi
cxx=${CXX:-c++}
work=${BENCH_DIR:-$root/build/bench-modes}
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

echo "Building the release preset..."
if ! { cmake --preset release && cmake --build --preset release; } >"$work/build.log" 2>&1; then
  cat "$work/build.log" >&2
  exit 1
fi
tool=$root/build/release/sibexpand
for prog in measure readlimit; do
  "$cxx" -O2 -o "$work/$prog" "bench/$prog.cc"
done
measure=$work/measure
dir=$work/loops
mkdir -p "$dir"
awk -v case=loops -v dir="$dir" -f bench/gen.awk
echo "Case loops: $(wc -l <"$dir/pedin.dat") records in pedin.dat, $runs runs..."

field() { awk -v n="$2" '{ print $n }' "$1"; }
quantile() {
  sort -g | awk -v p="$1" '{ v[NR] = $1 }
    END { h = (NR - 1) * p + 1; k = int(h); print k < NR ? v[k] + (h - k) * (v[k + 1] - v[k]) : v[k] }'
}
clean() { rm -f "$dir/out.txt" "$dir/limit.txt"; sync; }

# One run of mode $1 (check or fill-links), its figures into $2. --check
# exits 1: every pedigree has findings.
runmode() {
  clean
  local status=0
  (cd "$dir" && "$measure" "$2" "$tool" "--$1" >out.txt) || status=$?
  if [ "$1" = check ] && [ "$status" -ne 1 ] || [ "$1" = fill-links ] && [ "$status" -ne 0 ]; then
    echo "bench/modes.sh: sibexpand --$1 exited $status" >&2
    exit 1
  fi
}
runlimit() {
  clean
  "$measure" "$1" "$work/readlimit" "$dir/pedin.dat" >"$dir/limit.txt"
}

modes=(check fill-links)
runmode check "$dir/warm"
runmode fill-links "$dir/warm"
runlimit "$dir/warm"
for m in "${modes[@]}"; do : >"$dir/$m.times"; : >"$dir/$m.rss"; : >"$dir/$m.ratios"; done
: >"$dir/limit.times"
for ((i = 1; i <= runs; i++)); do
  runlimit "$dir/l$i"
  l=$(field "$dir/l$i" 1)
  echo "$l" >>"$dir/limit.times"
  for m in "${modes[@]}"; do
    runmode "$m" "$dir/$m$i"
    t=$(field "$dir/$m$i" 1)
    echo "$t" >>"$dir/$m.times"
    field "$dir/$m$i" 4 >>"$dir/$m.rss"
    awk -v t="$t" -v l="$l" 'BEGIN { print t / l }' >>"$dir/$m.ratios"
  done
done
clean

echo
echo "sibexpand $("$tool" --version | awk '{ print $2 }'), $(nproc) processors," \
  "$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)"
echo "Medians of $runs runs each; times in seconds; ratio: the median of the per-run ratios"
echo "mode / limit (run i of each against run i of the limit) and their interquartile range;"
echo "peak resident memory in MB (10^6 bytes), the greatest over the runs."
echo
row() { printf '%-12s %8s %8s %6s %-11s %-12s %8s %s\n' "$@"; }
row mode "time s" "limit s" ratio quartiles target "peak MB" target
limit=$(quantile 0.5 <"$dir/limit.times")
for m in "${modes[@]}"; do
  r=$(quantile 0.5 <"$dir/$m.ratios")
  ok=$(awk -v r="$r" -v g="$target" 'BEGIN { print r <= g ? "ok" : "MISSED" }')
  kb=$(sort -n "$dir/$m.rss" | tail -1)
  mb=$(awk -v k="$kb" 'BEGIN { printf "%.1f", k * 1024 / 1e6 }')
  memok=$(awk -v k="$kb" -v g="$memtarget" 'BEGIN { print k * 1024 <= g * 1e6 ? "ok" : "OVER" }')
  row "--$m" "$(printf %.4f "$(quantile 0.5 <"$dir/$m.times")")" "$(printf %.4f "$limit")" \
    "$(printf %.2f "$r")" \
    "$(printf '%.2f-%.2f' "$(quantile 0.25 <"$dir/$m.ratios")" "$(quantile 0.75 <"$dir/$m.ratios")")" \
    "<=$target $ok" "$mb" "<=$memtarget $memok"
done
