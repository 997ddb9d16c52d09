#!/usr/bin/env bash
# Benchmarks `sibexpand --report FILE` of the release build on the many case
# of bench/gen.awk (10000 pedigrees of 20 persons, 5 markers) against
# `sibexpand --check` on the same pedin.dat and against a plain write of as
# many bytes as the page holds (bench/writelimit.cc). Prints the medians
# of RUNS runs and the targets: the page at most 40 MB; the time --report
# takes beyond --check (the median of the per-run differences) within
# twice the plain write or 0.25 s, whichever is more; peak resident
# memory at most 64 MB; and headless chromium showing the page within 3 s
# (bench/pageload.mjs: opened, its load event, two animation frames; the
# median of 3 runs, each in a browser of its own; left out where
# chromium, node or the node modules of tests/browser are missing).
#
#   bench/report.sh [RUNS]     RUNS timed runs of each (at least 5, default 7)
#
# BENCH_DIR names the scratch directory (default build/bench-report); it is
# removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/setup.sh
benchsetup report.sh 5 7 bench-report 0 "$@"
benchprogs measure writelimit
dir=$work/many
mkdir -p "$dir"
awk -v case=many -v dir="$dir" -f bench/gen.awk
echo "Case many: $(wc -l <"$dir/pedin.dat") records in pedin.dat, $runs runs..."

median() { quantile 0.5; }
clean() { rm -f "$dir/report.html" "$dir/limit.bin" "$dir/out.txt"; sync; }

(cd "$dir" && "$tool" --report report.html)
bytes=$(stat -c %s "$dir/report.html")
: >"$dir/extra"; : >"$dir/write"; : >"$dir/rss"; : >"$dir/report"; : >"$dir/check"
for ((i = 1; i <= runs; i++)); do
  clean
  (cd "$dir" && "$measure" "$dir/c$i" "$tool" --check >out.txt)
  clean
  (cd "$dir" && "$measure" "$dir/r$i" "$tool" --report report.html)
  clean
  "$measure" "$dir/w$i" "$work/writelimit" "$dir/limit.bin" "$bytes"
  c=$(field "$dir/c$i" 1); r=$(field "$dir/r$i" 1); w=$(field "$dir/w$i" 1)
  echo "$c" >>"$dir/check"; echo "$r" >>"$dir/report"; echo "$w" >>"$dir/write"
  awk -v r="$r" -v c="$c" 'BEGIN { print r - c }' >>"$dir/extra"
  field "$dir/r$i" 4 >>"$dir/rss"
  printf '  run %d: --check %.3f s, --report %.3f s, write %.3f s\n' "$i" "$c" "$r" "$w"
done
(cd "$dir" && "$tool" --report report.html)

extra=$(median <"$dir/extra")
write=$(median <"$dir/write")
kb=$(sort -n "$dir/rss" | tail -1)
limit=$(awk -v w="$write" 'BEGIN { l = 2 * w; print (l > 0.25 ? l : 0.25) }')
verdict() { awk -v v="$1" -v t="$2" 'BEGIN { print v <= t ? "ok" : "MISSED" }'; }
mb=$(awk -v b="$bytes" 'BEGIN { printf "%.1f", b / 1e6 }')
rssmb=$(awk -v k="$kb" 'BEGIN { printf "%.1f", k * 1024 / 1e6 }')
echo
echo "sibexpand $("$tool" --version | awk '{ print $2 }'), $(nproc) processors," \
  "$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)"
echo "Medians of $runs runs; times in seconds; MB are 10^6 bytes."
printf '%-34s %10s   %s\n' "figure" "measured" "target"
printf '%-34s %10s   <= 40 %s\n' "page (MB)" "$mb" "$(verdict "$mb" 40)"
printf '%-34s %10.3f   (--report %.3f)\n' "--check (s)" "$(median <"$dir/check")" "$(median <"$dir/report")"
printf '%-34s %10.3f   <= %.3f %s\n' "--report beyond --check (s)" "$extra" "$limit" "$(verdict "$extra" "$limit")"
printf '%-34s %10.3f\n' "plain write of the page (s)" "$write"
printf '%-34s %10s   <= 64 %s\n' "peak memory of --report (MB)" "$rssmb" "$(verdict "$rssmb" 64)"
browser=$root/tests/browser
if command -v node >/dev/null && [ -x "${CHROMIUM:-/usr/bin/chromium}" ] && [ -d "$browser/node_modules/puppeteer-core" ]; then
  load=$(timeout 900 node bench/pageload.mjs "$dir/report.html" 3 | awk '$1 == "median" { print $2 }')
  printf '%-34s %10s   <= 3 %s\n' "chromium shows the page (s)" "$load" "$(verdict "$load" 3)"
else
  echo "chromium loads the page: not measured (chromium, node or tests/browser/node_modules missing)"
fi
