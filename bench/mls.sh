#!/usr/bin/env bash
# The speed and memory of --mls on a study of 100,000 pairs (1.6 million
# rows of likelihoods.tsv, 11,112 runs), beside the plain parse of the same
# table (bench/mlsparse.cc: read it, take each row's ln_like), in runs that
# alternate: the median of each, their ratio, and the peak resident memory
# of --mls a pair (all of it, and beyond that of a study of 10 pairs).
#
#   bench/mls.sh [RUNS]     RUNS timed runs of each (default 5)
#
# BENCH_DIR names the scratch directory (default build/bench-mls), removed
# at the end; BENCH_TOOL a binary to time instead of build/release/sibexpand.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-5}
work=${BENCH_DIR:-$root/build/bench-mls}
tool=${BENCH_TOOL:-$root/build/release/sibexpand}
pairs=100000
rm -rf "$work" && mkdir -p "$work/d" "$work/small"
trap 'rm -rf "$work"' EXIT
${CXX:-c++} -O2 -std=c++20 -o "$work/mlsparse" "$root/bench/mlsparse.cc"
awk -v DIR="$work/d" -v PAIRS=$pairs -f "$root/bench/mlsgen.awk"
awk -v DIR="$work/small" -v PAIRS=10 -f "$root/bench/mlsgen.awk"
echo "likelihoods.tsv: $(($(wc -l < "$work/d/likelihoods.tsv") - 1)) rows, $(($(stat -c %s "$work/d/likelihoods.tsv") / 1048576)) MiB"
secs() { /usr/bin/time -f '%e %M' -o "$work/t" "$@" > /dev/null 2>&1 || true; cat "$work/t"; }
: > "$work/tool"; : > "$work/plain"
for ((i = 0; i < runs; i++)); do
  secs "$tool" --mls "$work/d" >> "$work/tool"
  secs "$work/mlsparse" "$work/d/likelihoods.tsv" >> "$work/plain"
done
base=$(secs "$tool" --mls "$work/small" | cut -d' ' -f2)
median() { sort -n -k1,1 "$1" | awk -v n="$runs" 'NR == int((n + 1) / 2) { print $1, $2 }'; }
read -r t tm < <(median "$work/tool")
read -r p pm < <(median "$work/plain")
awk -v t="$t" -v p="$p" -v m="$tm" -v b="$base" -v n=$pairs -v lo="$(sort -n "$work/tool" | head -1 | cut -d' ' -f1)" \
    -v hi="$(sort -n "$work/tool" | tail -1 | cut -d' ' -f1)" 'BEGIN {
  printf "--mls          %6.2f s (%.2f to %.2f)  peak %d MiB, %.0f bytes a pair (%.0f beyond 10 pairs)\n", t, lo, hi, m / 1024, m * 1024 / n, (m - b) * 1024 / n
  printf "plain parse    %6.2f s\n", p
  printf "ratio          %6.2f\n", t / p
}'
