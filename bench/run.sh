#!/usr/bin/env bash
# Benchmarks the release build of sibexpand on generated studies and
# prints one table: per slot (a case of a run, or a mode on a study) the
# median wall time of the tool, the median time of its limit (the least
# any program could spend on the same bytes, measured in runs that
# alternate with the tool's), the median and the spread of the per-pair
# ratios tool / limit, and the tool's peak resident memory.
#
#   bench/run.sh [RUNS]        RUNS timed runs of each (at least 5, default 7)
#
# BENCH_DIR names the scratch directory (default build/bench); it needs
# about 1.7 GB free, and is removed at the end. BENCH_TOOL names a binary
# to time instead of the release build (which is then not built): another
# build, say, to set beside this one.
#
# Slots (bench/gen.awk makes the studies' pedin.dat and answers):
#   wide       a run bound by the expansion: ~770 MB of pedfile.dat. Limit:
#              bench/writelimit.cc writing as many bytes as pedfile.dat and
#              datafile.dat hold together, with write(2) from one hot 1 MiB
#              buffer, into a file in the same directory.
#   many       a run bound by the reading: 10000 pedigrees, nothing to
#              expand. Limit: bench/readlimit.cc reading pedin.dat in 256 KiB
#              blocks and parsing every integer into an int32 array with the
#              plain scalar loop.
#   pairs      10000 small families with one pair each, ~100 MB of
#              pedfile.dat. Limit: the write limit, as for wide.
#   faulty     many with every child's alleles drawn at random: nearly every
#              child draws Genotypes warnings, of which a run shows ten and
#              counts the rest. Limit: that of many. Where bench/gen.awk has
#              no such study, skipped with a line that says so.
#   untyped    faulty with every founder untyped and markers of up to 25
#              alleles: no child is at fault alone, every family is, and a
#              run tests each family as a whole. Limit: that of many.
#   typical    a usual study: the time of the whole run, start-up included;
#              no limit.
#   --check    on loops (the pedigrees of many, every chain of children
#              going round, so that every pedigree draws findings); limit:
#              the read limit of its pedin.dat.
#   --fill-links                 on loops; limit: the read limit, then a write
#                                of as many bytes as the mode's output.
# and, where the build has the mode (its --help names it; otherwise the
# slot is skipped with a line that says so):
#   --recode-alleles             on loops; limit as for --fill-links.
#   --fill-links --pre           on pre (the pedigrees of many in the
#                                pre-link layout); limit as for --fill-links.
#   --report                     on loops; limit: --check on the same study.
#   --split                      of wide's output (--max-loci 7); limit: a cp
#                                of its pedfile.dat into the folder.
#   --collect                    of that split, with a table of likelihoods
#                                in every run (bench/tables.awk); limit: a
#                                read of the tables' bytes.
#
# Every run is a complete run in the study's directory; the tool's answers
# are redirected from a file and its output written to a file. Before each
# timed run, the tool's or the limit's, the outputs of both are removed and
# the disk is synced, so that no run pays for another's write-back. Run i of
# the tool and run i of the limit make pair i; the ratio of each pair is
# taken, and the table shows the median of those ratios with their
# interquartile range (the middle half of them); the ratio of every pair is
# printed above it.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

# Targets: the median ratio tool / limit of each slot that has one, and
# the peak resident memory of a run, --check and --fill-links in MB (10^6
# bytes).
declare -A target=([wide]=1.1 [many]=1.1 [pairs]=1.3 [faulty]=1.5 [untyped]=3 [--check]=1.15 [--fill-links]=1.15)
memtarget=20

runs=${1:-7}
if ! [[ $runs =~ ^[0-9]+$ ]] || [ "$runs" -lt 5 ]; then
  echo "bench/run.sh: RUNS must be a number of at least 5" >&2
  exit 2
fi

for cmd in cmake awk sync stat df wc cp; do
  command -v "$cmd" >/dev/null || { echo "bench/run.sh: $cmd is missing" >&2; exit 1; }
done
cxx=${CXX:-c++}
command -v "$cxx" >/dev/null || { echo "bench/run.sh: no C++ compiler ($cxx)" >&2; exit 1; }

work=${BENCH_DIR:-$root/build/bench}
mkdir -p "$(dirname "$work")"
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

need_kb=$((1700 * 1024))
avail_kb=$(df -Pk "$work" | awk 'NR == 2 { print $4 }')
if [ "$avail_kb" -lt "$need_kb" ]; then
  echo "bench/run.sh: $work has $((avail_kb / 1024)) MiB free, the wide study and its split need about 1700" >&2
  exit 1
fi

if [ -n "${BENCH_TOOL:-}" ]; then
  tool=$(realpath "$BENCH_TOOL")
else
  echo "Building the release preset..."
  if ! { cmake --preset release && cmake --build --preset release; } >"$work/build.log" 2>&1; then
    cat "$work/build.log" >&2
    exit 1
  fi
  tool=$root/build/release/sibexpand
fi
# The helpers that the benchmark scripts share (not their start: this
# script can time a given binary).
. bench/setup.sh
benchprogs measure writelimit readlimit
help=$("$tool" --help)
# True when the build's --help names option $1.
hasmode() { grep -q -e "$1\b" <<<"$help"; }

# The outputs of the tool and of the limits in directory $1 are removed
# and the disk synced: the files of a run, unless the slot reads them
# ($runfiles is "keep"), and those of the modes and limits.
runfiles=remove
clean() {
  if [ "$runfiles" = remove ]; then
    rm -f "$1/pedfile.dat" "$1/datafile.dat" "$1/pedcount.dat"
  fi
  rm -rf "$1/console.txt" "$1/warnings.txt" "$1/limit.dat" "$1/limit.txt" "$1/out.txt" "$1/report.html" \
    "$1/split" "$1/limitsplit" "$1/collect/likelihoods.tsv"
  sync
}

# Study $1 made in $work/$1 (once).
study() {
  local dir=$work/$1
  if [ ! -d "$dir" ]; then
    mkdir -p "$dir"
    awk -v case="$1" -v dir="$dir" -f bench/gen.awk
  fi
  echo "$dir"
}

# One timed run of command "$@" with the figures into $stat, standard
# input from $in, output into $out and warnings into warnings.txt, in $dir;
# its status must be one of $ok (blank-separated).
timed() {
  local status=0
  (cd "$dir" && "$measure" "$stat" "$@" <"$in" >"$out" 2>warnings.txt) || status=$?
  if ! grep -qw -- "$status" <<<"$ok"; then
    echo "bench/run.sh: $* in $dir exited $status:" >&2
    (cd "$dir" && head -5 "$out" warnings.txt) >&2
    exit 1
  fi
}

declare -A toolt limitt ratio ratiolow ratiohigh rss what haslimit
slots=()

# Times slot $1 in $dir: runtool and runlimit (functions set per slot)
# each write their figures to $stat, with $dir cleaned before each. A
# first pair, untimed, warms the caches; sizes() takes what the limit
# needs from the tool's output of the first.
bench() {
  local name=$1 i t l
  slots+=("$name")
  echo "Slot $name: $runs runs..."
  clean "$dir"
  stat=$dir/warm; runtool
  if [ "${haslimit[$name]}" = yes ]; then
    sizes
    clean "$dir"
    runlimit
  fi
  : >"$dir/tool.times"; : >"$dir/tool.rss"; : >"$dir/limit.times"; : >"$dir/ratios"
  for ((i = 1; i <= runs; i++)); do
    clean "$dir"
    stat=$dir/t$i; runtool
    t=$(field "$dir/t$i" 1)
    echo "$t" >>"$dir/tool.times"
    field "$dir/t$i" 4 >>"$dir/tool.rss"
    if [ "${haslimit[$name]}" = yes ]; then
      clean "$dir"
      stat=$dir/l$i; runlimit
      l=$(field "$dir/l$i" 1)
      echo "$l" >>"$dir/limit.times"
      awk -v t="$t" -v l="$l" 'BEGIN { print t / l }' >>"$dir/ratios"
    fi
  done
  runs_of() { awk -v f="$2" '{ printf " " f, $1 }' "$1"; }
  echo "  sibexpand:$(runs_of "$dir/tool.times" %.4f)"
  toolt[$name]=$(quantile 0.5 <"$dir/tool.times")
  rss[$name]=$(sort -n "$dir/tool.rss" | tail -1)
  if [ "${haslimit[$name]}" = yes ]; then
    echo "  limit:    $(runs_of "$dir/limit.times" %.4f)"
    echo "  ratio:    $(runs_of "$dir/ratios" %.2f)"
    limitt[$name]=$(quantile 0.5 <"$dir/limit.times")
    ratio[$name]=$(quantile 0.5 <"$dir/ratios")
    ratiolow[$name]=$(quantile 0.25 <"$dir/ratios")
    ratiohigh[$name]=$(quantile 0.75 <"$dir/ratios")
  fi
  clean "$dir"
}
skip() {  # slot $1, why it is skipped $2
  echo "Slot $1: skipped, $2"
  slots+=("$1")
  what[$1]=skipped
}

# The complete runs. sizes() sets $bytes, what the limit writes, from the
# untimed run's output.
lines_of() { wc -l <"$1"; }
for name in wide many pairs faulty untyped typical; do
  if [[ $name =~ ^(faulty|untyped)$ ]] && ! grep -q "\"$name\"" bench/gen.awk; then
    skip "$name" "bench/gen.awk has no such study"
    continue
  fi
  dir=$(study "$name")
  echo "Study $name: $(lines_of "$dir/pedin.dat") records in pedin.dat"
  in=$dir/answers out=$dir/console.txt ok=0
  runtool() { timed "$tool"; }
  case $name in
    wide | pairs)
      haslimit[$name]=yes what[$name]="write(2), 1 MiB blocks"
      sizes() { bytes=$(($(stat -c %s "$dir/pedfile.dat") + $(stat -c %s "$dir/datafile.dat"))); }
      runlimit() { ok=0 out=/dev/null timed "$work/writelimit" limit.dat "$bytes"; }
      ;;
    many | faulty | untyped)
      haslimit[$name]=yes what[$name]="read(2) and parse"
      sizes() { :; }
      runlimit() { ok=0 out=limit.txt timed "$work/readlimit" pedin.dat; }
      ;;
    *)
      haslimit[$name]=no what[$name]="-"
      ;;
  esac
  bench "$name"
done

# The modes on loops and pre, their output on standard output.
loops=$(study loops)
pre=$(study pre)
mode() {  # slot name $1, study $2, the statuses it may end with $3, arguments after
  local name=$1
  dir=$2 ok=$3
  shift 3
  modeargs=("$@")
  in=/dev/null out=out.txt
  runtool() { timed "$tool" "${modeargs[@]}"; }
}
parsewrite() {
  what[$name]="parse, write its output"
  haslimit[$name]=yes
  sizes() { bytes=$(stat -c %s "$dir/out.txt"); }
  runlimit() { ok=0 out=limit.txt timed "$work/readlimit" pedin.dat limit.dat "$bytes"; }
}

name=--check
mode "$name" "$loops" 1 --check
what[$name]="read(2) and parse" haslimit[$name]=yes
sizes() { :; }
runlimit() { ok=0 out=limit.txt timed "$work/readlimit" pedin.dat; }
bench "$name"

name=--fill-links
mode "$name" "$loops" 0 --fill-links
parsewrite
bench "$name"

name=--recode-alleles
if hasmode --recode-alleles; then
  mode "$name" "$loops" 0 --recode-alleles
  parsewrite
  bench "$name"
else
  skip "$name" "this build has no $name"
fi

name="--fill-links --pre"
if hasmode --pre; then
  mode "$name" "$pre" 0 --fill-links --pre
  parsewrite
  bench "$name"
else
  skip "$name" "this build has no --pre"
fi

name=--report
if hasmode --report; then
  mode "$name" "$loops" "0 1" --report report.html
  what[$name]="--check" haslimit[$name]=yes
  sizes() { :; }
  runlimit() { ok="0 1" out=limit.txt timed "$tool" --check; }
  bench "$name"
else
  skip "$name" "this build has no $name"
fi

# The hand-over: --split of wide's output, then --collect of that split.
wide=$work/wide
if hasmode --split; then
  dir=$wide in=$dir/answers out=$dir/console.txt ok=0
  timed "$tool"
  mkdir -p "$work/wideout"
  mv "$dir/pedfile.dat" "$dir/datafile.dat" "$dir/pedcount.dat" "$work/wideout/"
  runfiles=keep
  name=--split
  mode "$name" "$work/wideout" 0 --split split --max-loci 7
  what[$name]="cp pedfile.dat" haslimit[$name]=yes
  sizes() { :; }
  runlimit() { mkdir "$dir/limitsplit"; ok=0 out=/dev/null timed cp pedfile.dat limitsplit/pedfile.dat; }
  bench "$name"

  name=--collect
  if hasmode --collect; then
    mode "$name" "$work/wideout" 0 --collect collect
    (cd "$dir" && "$tool" --split collect --max-loci 7 >/dev/null)
    awk -v dir="$dir/collect" -f bench/tables.awk "$dir/collect/runs.tsv"
    what[$name]="read the tables" haslimit[$name]=yes
    sizes() { :; }
    runlimit() { ok=0 out=limit.txt timed "$work/readlimit" --bytes "$dir"/collect/run*/outfile.dat; }
    bench "$name"
  else
    skip "$name" "this build has no $name"
  fi
  rm -rf "$work/wideout"
else
  skip --split "this build has no --split"
  skip --collect "this build has no --split"
fi
rm -rf "$work/wide"

echo
echo "sibexpand $("$tool" --version | awk '{ print $2 }'), $(nproc) processors," \
  "$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)"
echo "Medians of $runs runs each; times in seconds; ratio: the median of the per-pair ratios"
echo "tool / limit, and their interquartile range (the middle half of them); peak resident"
echo "memory of the tool in MB (10^6 bytes), the greatest over its runs."
echo
row() { printf '%-20s %8s  %-24s %8s %6s %-11s %-12s %8s %s\n' "$@"; }
row slot tool limit "" ratio quartiles target "peak RSS" target
row "" s "" s "" "" "" MB ""
for name in "${slots[@]}"; do
  if [ "${what[$name]}" = skipped ]; then
    row "$name" - "(skipped)" - - "" "" - ""
    continue
  fi
  mb=$(awk -v k="${rss[$name]}" 'BEGIN { printf "%.1f", k * 1024 / 1e6 }')
  memcol=""
  case $name in
    wide | many | pairs | faulty | untyped | typical | --check | --fill-links)
      memok=$(awk -v k="${rss[$name]}" -v m="$memtarget" 'BEGIN { print k * 1024 <= m * 1e6 ? "ok" : "OVER" }')
      memcol="<=$memtarget $memok"
      ;;
  esac
  t=$(printf %.4f "${toolt[$name]}")
  if [ "${haslimit[$name]}" = yes ]; then
    r=${ratio[$name]}
    goal=""
    if [ -n "${target[$name]:-}" ]; then
      goal="<=${target[$name]} $(awk -v r="$r" -v g="${target[$name]}" 'BEGIN { print r <= g ? "ok" : "MISSED" }')"
    fi
    row "$name" "$t" "${what[$name]}" "$(printf %.4f "${limitt[$name]}")" \
      "$(printf %.2f "$r")" "$(printf '%.2f-%.2f' "${ratiolow[$name]}" "${ratiohigh[$name]}")" \
      "$goal" "$mb" "$memcol"
  else
    row "$name" "$t" "-" "-" "-" "" "" "$mb" "$memcol"
  fi
done
