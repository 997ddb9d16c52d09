#!/usr/bin/env bash
# Benchmarks the release build of sibexpand on three generated studies and
# prints one table: per case the median wall time of the tool, the median
# time of its limit (the least any program could spend on the same bytes,
# measured in runs that alternate with the tool's), the median and the
# spread of the per-pair ratios tool / limit, and the tool's peak resident
# memory.
#
#   bench/run.sh [RUNS]        RUNS timed runs of each (at least 5, default 7)
#
# BENCH_DIR names the scratch directory (default build/bench); it needs
# about 1.2 GB free, and is removed at the end.
#
# Cases (bench/gen.awk makes their pedin.dat and answers):
#   wide     expansion bound: ~770 MB of pedfile.dat. Limit: bench/writelimit.cc
#            writing as many bytes as pedfile.dat and datafile.dat hold
#            together, with write(2) from one hot 1 MiB buffer, into a file
#            in the same directory.
#   many     reading bound: 10000 pedigrees, nothing to expand. Limit:
#            bench/readlimit.cc reading pedin.dat in 256 KiB blocks and
#            parsing every integer into an int32 array with a scalar loop.
#   faulty   many with every child's alleles drawn at random: nearly every
#            child draws Genotypes warnings, of which a run shows ten and
#            counts the rest. Limit: that of many.
#   typical  a usual study: the time of the whole run, start-up included;
#            no limit.
#
# Every run is a complete run in the case's directory; the tool's answers
# are redirected from a file and its console written to a file. Before each
# timed run, the tool's or the limit's, the outputs of both are removed and
# the disk is synced, so that no run pays for another's write-back. Run i of
# the tool and run i of the limit make pair i; the ratio of each pair is
# taken, and the table shows the median of those ratios with their
# interquartile range (the middle half of them); the ratio of every pair is
# printed above it.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

# Targets: the median ratio tool / limit of each case, and the peak
# resident memory of the tool in MB (10^6 bytes) in every case.
declare -A target=([wide]=1.25 [many]=1.2 [faulty]=1.5)
memtarget=20

runs=${1:-7}
if ! [[ $runs =~ ^[0-9]+$ ]] || [ "$runs" -lt 5 ]; then
  echo "bench/run.sh: RUNS must be a number of at least 5" >&2
  exit 2
fi

for cmd in cmake awk sync stat df wc; do
  command -v "$cmd" >/dev/null || { echo "bench/run.sh: $cmd is missing" >&2; exit 1; }
done
cxx=${CXX:-c++}
command -v "$cxx" >/dev/null || { echo "bench/run.sh: no C++ compiler ($cxx)" >&2; exit 1; }

work=${BENCH_DIR:-$root/build/bench}
mkdir -p "$(dirname "$work")"
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

need_kb=$((1200 * 1024))
avail_kb=$(df -Pk "$work" | awk 'NR == 2 { print $4 }')
if [ "$avail_kb" -lt "$need_kb" ]; then
  echo "bench/run.sh: $work has $((avail_kb / 1024)) MiB free, the wide case needs about 1200" >&2
  exit 1
fi

echo "Building the release preset..."
if ! { cmake --preset release && cmake --build --preset release; } >"$work/build.log" 2>&1; then
  cat "$work/build.log" >&2
  exit 1
fi
tool=$root/build/release/sibexpand
for prog in measure writelimit readlimit; do
  "$cxx" -O2 -o "$work/$prog" "bench/$prog.cc"
done
measure=$work/measure

# measure.cc leaves "wall user sys maxrss-KiB status" in the file it is given.
field() { awk -v n="$2" '{ print $n }' "$1"; }

# The P-quantile (0 to 1) of the numbers on standard input, interpolated
# between the two nearest of them: 0.5 gives the median, 0.25 and 0.75 the
# quartiles.
quantile() {
  sort -g | awk -v p="$1" '{ v[NR] = $1 }
    END { h = (NR - 1) * p + 1; k = int(h); print k < NR ? v[k] + (h - k) * (v[k + 1] - v[k]) : v[k] }'
}

# The outputs of the tool and of the limits in directory $1 are removed
# and the disk synced.
clean() {
  rm -f "$1/pedfile.dat" "$1/datafile.dat" "$1/pedcount.dat" "$1/console.txt" "$1/warnings.txt" \
    "$1/limit.dat" "$1/limit.txt"
  sync
}

# One complete run of the tool in directory $1, its figures into $2.
runtool() {
  local dir=$1 stat=$2
  clean "$dir"
  (cd "$dir" && "$measure" "$stat" "$tool" <answers >console.txt 2>warnings.txt) || {
    echo "bench/run.sh: sibexpand failed in $dir:" >&2
    cat "$dir/console.txt" "$dir/warnings.txt" >&2
    exit 1
  }
}

# The limit of case $1 in directory $2, its figures into $3; the wide
# case writes $bytes bytes.
runlimit() {
  local name=$1 dir=$2 stat=$3
  clean "$dir"
  case $name in
    wide) "$measure" "$stat" "$work/writelimit" "$dir/limit.dat" "$bytes" ;;
    many | faulty) "$measure" "$stat" "$work/readlimit" "$dir/pedin.dat" >"$dir/limit.txt" ;;
  esac || {
    echo "bench/run.sh: the limit of $name failed" >&2
    exit 1
  }
}

declare -A toolt limitt ratio ratiolow ratiohigh rss lines
cases=(wide many faulty typical)
for name in "${cases[@]}"; do
  dir=$work/$name
  mkdir -p "$dir"
  awk -v case="$name" -v dir="$dir" -f bench/gen.awk
  echo "Case $name: $(wc -l <"$dir/pedin.dat") records in pedin.dat, $runs runs..."
  haslimit=false
  [ "$name" != typical ] && haslimit=true

  # A first run of each, untimed, warms the caches and gives the output size.
  runtool "$dir" "$dir/warm"
  bytes=$(($(stat -c %s "$dir/pedfile.dat") + $(stat -c %s "$dir/datafile.dat")))
  lines[$name]=$(wc -l <"$dir/pedfile.dat")
  if $haslimit; then runlimit "$name" "$dir" "$dir/warm"; fi

  : >"$dir/tool.times"
  : >"$dir/tool.rss"
  : >"$dir/limit.times"
  : >"$dir/ratios"
  for ((i = 1; i <= runs; i++)); do
    runtool "$dir" "$dir/t$i"
    t=$(field "$dir/t$i" 1)
    echo "$t" >>"$dir/tool.times"
    field "$dir/t$i" 4 >>"$dir/tool.rss"
    if $haslimit; then
      runlimit "$name" "$dir" "$dir/l$i"
      l=$(field "$dir/l$i" 1)
      echo "$l" >>"$dir/limit.times"
      awk -v t="$t" -v l="$l" 'BEGIN { print t / l }' >>"$dir/ratios"
    fi
  done
  runs_of() { awk -v f="$2" '{ printf " " f, $1 }' "$1"; }
  echo "  sibexpand:$(runs_of "$dir/tool.times" %.4f)"
  toolt[$name]=$(quantile 0.5 <"$dir/tool.times")
  rss[$name]=$(sort -n "$dir/tool.rss" | tail -1)
  if $haslimit; then
    echo "  limit:    $(runs_of "$dir/limit.times" %.4f)"
    echo "  ratio:    $(runs_of "$dir/ratios" %.2f)"
    limitt[$name]=$(quantile 0.5 <"$dir/limit.times")
    ratio[$name]=$(quantile 0.5 <"$dir/ratios")
    ratiolow[$name]=$(quantile 0.25 <"$dir/ratios")
    ratiohigh[$name]=$(quantile 0.75 <"$dir/ratios")
  fi
  clean "$dir"
done

echo
echo "sibexpand $("$tool" --version | awk '{ print $2 }'), $(nproc) processors," \
  "$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)"
echo "Medians of $runs runs each; times in seconds; ratio: the median of the per-pair ratios"
echo "tool / limit, and their interquartile range (the middle half of them); peak resident"
echo "memory of the tool in MB (10^6 bytes), the greatest over its runs."
echo
row() { printf '%-8s %11s %8s  %-22s %8s %6s %-11s %-12s %8s %s\n' "$@"; }
row case "pedfile.dat" tool limit "" ratio quartiles target "peak RSS" target
row "" lines s "" s "" "" "" MB ""
for name in "${cases[@]}"; do
  mb=$(awk -v k="${rss[$name]}" 'BEGIN { printf "%.1f", k * 1024 / 1e6 }')
  memok=$(awk -v k="${rss[$name]}" -v m="$memtarget" 'BEGIN { print k * 1024 <= m * 1e6 ? "ok" : "OVER" }')
  t=$(printf %.4f "${toolt[$name]}")
  case $name in
    wide | many | faulty)
      [ "$name" = wide ] && what="write(2), 1 MiB blocks" || what="read(2) and parse"
      r=${ratio[$name]}
      ok=$(awk -v r="$r" -v g="${target[$name]}" 'BEGIN { print r <= g ? "ok" : "MISSED" }')
      row "$name" "${lines[$name]}" "$t" "$what" "$(printf %.4f "${limitt[$name]}")" \
        "$(printf %.2f "$r")" "$(printf '%.2f-%.2f' "${ratiolow[$name]}" "${ratiohigh[$name]}")" \
        "<=${target[$name]} $ok" "$mb" "<=$memtarget $memok"
      ;;
    *)
      row "$name" "${lines[$name]}" "$t" "-" "-" "-" "" "" "$mb" "<=$memtarget $memok"
      ;;
  esac
done
