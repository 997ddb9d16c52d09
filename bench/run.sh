#!/usr/bin/env bash
# Benchmarks the release build of sibexpand on three generated studies and
# prints one table: the median wall time of the tool, the median of its
# yardstick measured in the same runs (interleaved with the tool's), their
# ratio, and the tool's peak resident memory.
#
#   bench/run.sh [RUNS]        RUNS timed runs of each (at least 5, default 5)
#
# BENCH_DIR names the scratch directory (default build/bench); it needs
# about 1 GB free, and is removed at the end.
#
# Cases (bench/gen.awk makes their pedin.dat and answers):
#   wide     expansion bound: ~770 MB of pedfile.dat. Yardstick: dd writing
#            as many bytes as pedfile.dat and datafile.dat hold together,
#            from /dev/zero in 1 MiB blocks, into the same directory.
#   many     reading bound: 10000 pedigrees, nothing to expand.
#            Yardstick: wc -w pedin.dat.
#   typical  a usual study: the time of the whole run, start-up included.
#
# Every run is a complete run in the case's directory, with the answers
# redirected from a file and the console written to a file. Before each
# timed run the previous outputs are removed and the disk is synced, so
# that no run pays for another's write-back.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

runs=${1:-5}
if ! [[ $runs =~ ^[0-9]+$ ]] || [ "$runs" -lt 5 ]; then
  echo "bench/run.sh: RUNS must be a number of at least 5" >&2
  exit 2
fi

for cmd in cmake awk dd wc sync; do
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
"$cxx" -O2 -o "$work/measure" bench/measure.cc
measure=$work/measure

# measure.cc leaves "wall user sys maxrss-KiB status" in the file it is given.
field() { awk -v n="$2" '{ print $n }' "$1"; }

median() {
  sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# One complete run of the tool in directory $1, its figures into $2.
runtool() {
  local dir=$1 stat=$2
  rm -f "$dir/pedfile.dat" "$dir/datafile.dat" "$dir/pedcount.dat" "$dir/console.txt"
  sync
  (cd "$dir" && "$measure" "$stat" "$tool" <answers >console.txt) || {
    echo "bench/run.sh: sibexpand failed in $dir:" >&2
    cat "$dir/console.txt" >&2
    exit 1
  }
}

# The yardstick of case $1 in directory $2, its figures into $3.
runyard() {
  local name=$1 dir=$2 stat=$3
  case $name in
    wide)
      rm -f "$dir/zero.dat"
      sync
      "$measure" "$stat" dd if=/dev/zero of="$dir/zero.dat" bs=1M count="$bytes" \
        iflag=count_bytes status=none
      rm -f "$dir/zero.dat"
      ;;
    many)
      "$measure" "$stat" wc -w "$dir/pedin.dat" >/dev/null
      ;;
  esac
}

declare -A toolt yardt ratio rss lines size
cases=(wide many typical)
for name in "${cases[@]}"; do
  dir=$work/$name
  mkdir -p "$dir"
  awk -v case="$name" -v dir="$dir" -f bench/gen.awk
  echo "Case $name: $(wc -l <"$dir/pedin.dat") records in pedin.dat, $runs runs..."

  # A first run, untimed, warms the caches and gives the output size.
  runtool "$dir" "$dir/warm"
  bytes=$(($(stat -c %s "$dir/pedfile.dat") + $(stat -c %s "$dir/datafile.dat")))
  lines[$name]=$(wc -l <"$dir/pedfile.dat")
  size[$name]=$bytes
  runyard "$name" "$dir" "$dir/warm"

  : >"$dir/tool.times"
  : >"$dir/tool.rss"
  : >"$dir/yard.times"
  for ((i = 1; i <= runs; i++)); do
    runtool "$dir" "$dir/t$i"
    field "$dir/t$i" 1 >>"$dir/tool.times"
    field "$dir/t$i" 4 >>"$dir/tool.rss"
    if [ "$name" != typical ]; then
      runyard "$name" "$dir" "$dir/y$i"
      field "$dir/y$i" 1 >>"$dir/yard.times"
    fi
  done
  runs_of() { awk '{ printf " %.4f", $1 }' "$1"; }
  echo "  sibexpand:$(runs_of "$dir/tool.times")"
  if [ "$name" != typical ]; then echo "  yardstick:$(runs_of "$dir/yard.times")"; fi
  toolt[$name]=$(median <"$dir/tool.times")
  rss[$name]=$(sort -n "$dir/tool.rss" | tail -1)
  if [ "$name" != typical ]; then
    yardt[$name]=$(median <"$dir/yard.times")
    ratio[$name]=$(awk -v a="${toolt[$name]}" -v b="${yardt[$name]}" 'BEGIN { printf "%.2f", a / b }')
  fi
  rm -f "$dir/pedfile.dat" "$dir/zero.dat"
done

echo
echo "sibexpand $("$tool" --version | awk '{ print $2 }'), $(nproc) processors," \
  "$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)"
echo "Median of $runs runs each; times in seconds; peak resident memory of the tool in MB (10^6 bytes)."
echo
fmt='%-8s %11s %9s  %-16s %9s %6s %-9s %9s %-7s\n'
printf "$fmt" case "pedfile.dat" "tool" "yardstick" "" "ratio" "(<=1.5)" "peak RSS" "(<=32)"
printf "$fmt" "" "lines" "s" "" "s" "" "" "MB" ""
for name in "${cases[@]}"; do
  mib=$(awk -v k="${rss[$name]}" 'BEGIN { printf "%.1f", k * 1024 / 1e6 }')
  memok=$(awk -v k="${rss[$name]}" 'BEGIN { print k * 1024 <= 32e6 ? "ok" : "OVER" }')
  t=$(printf %.4f "${toolt[$name]}")
  case $name in
    wide | many)
      [ "$name" = wide ] && yard="dd, 1 MiB blocks" || yard="wc -w pedin.dat"
      ok=$(awk -v r="${ratio[$name]}" 'BEGIN { print r <= 1.5 ? "ok" : "MISSED" }')
      printf "$fmt" "$name" "${lines[$name]}" "$t" "$yard" "$(printf %.4f "${yardt[$name]}")" \
        "${ratio[$name]}" "$ok" "$mib" "$memok"
      ;;
    *)
      printf "$fmt" "$name" "${lines[$name]}" "$t" "-" "-" "-" "" "$mib" "$memok"
      ;;
  esac
done
