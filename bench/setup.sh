# What the benchmark scripts share, sourced after `cd` to the project's
# root: the start of the modes' scripts, benchsetup, and the helpers that
# bench/run.sh uses too (benchprogs, field, quantile, below). It is called
#
#   benchsetup NAME MINRUNS DEFAULTRUNS SCRATCH NEEDMB [RUNS]
#
# It takes RUNS (at least MINRUNS, default DEFAULTRUNS) into $runs, makes
# the scratch directory $work (BENCH_DIR, default build/SCRATCH), removed
# when the script exits, with NEEDMB MiB free (0: no test), builds the
# release preset and sets $tool to its sibexpand, $root and $cxx.
benchsetup() {
  local name=$1 min=$2 default=$3 scratch=$4 need=$5
  root=$PWD
  runs=${6:-$default}
  if ! [[ $runs =~ ^[0-9]+$ ]] || [ "$runs" -lt "$min" ]; then
    echo "bench/$name: RUNS must be a number of at least $min" >&2
    exit 2
  fi
  cxx=${CXX:-c++}
  work=${BENCH_DIR:-$root/build/$scratch}
  mkdir -p "$(dirname "$work")"
  rm -rf "$work"
  mkdir -p "$work"
  trap 'rm -rf "$work"' EXIT
  if [ "$need" -gt 0 ]; then
    local avail_kb
    avail_kb=$(df -Pk "$work" | awk 'NR == 2 { print $4 }')
    if [ "$avail_kb" -lt $((need * 1024)) ]; then
      echo "bench/$name: $work has $((avail_kb / 1024)) MiB free, about $need are needed" >&2
      exit 1
    fi
  fi
  echo "Building the release preset..."
  if ! { cmake --preset release && cmake --build --preset release; } >"$work/build.log" 2>&1; then
    cat "$work/build.log" >&2
    exit 1
  fi
  tool=$root/build/release/sibexpand
}

# Builds bench/PROG.cc -O2 into $work/PROG for each PROG named, and sets
# $measure to the build of bench/measure.cc.
benchprogs() {
  local prog
  for prog; do
    "$cxx" -O2 -o "$work/$prog" "bench/$prog.cc"
  done
  measure=$work/measure
}

# measure.cc leaves "wall user sys maxrss-KiB status" in the file it is
# given: field FILE N prints the N-th.
field() { awk -v n="$2" '{ print $n }' "$1"; }

# The P-quantile (0 to 1) of the numbers on standard input, interpolated
# between the two nearest of them: 0.5 gives the median, 0.25 and 0.75 the
# quartiles.
quantile() {
  sort -g | awk -v p="$1" '{ v[NR] = $1 }
    END { h = (NR - 1) * p + 1; k = int(h); print k < NR ? v[k] + (h - k) * (v[k + 1] - v[k]) : v[k] }'
}
