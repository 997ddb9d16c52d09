# The start that the benchmark scripts of the modes share; sourced, after
# `cd` to the project's root, as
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
