#!/usr/bin/env bash
# Fuzzes the whole run, --check and --fill-links for SECONDS with WORKERS
# processes (default 6): builds the fuzz preset, makes seeds from the
# end-to-end cases and the examples, adds the committed seed corpus
# (fuzz/corpus) and the regression inputs (fuzz/regressions), and keeps
# what it learns in build/fuzz/corpus. Inputs that crash the target, or
# break one of its checks, are written to build/fuzz/findings/; the script
# then exits 1 and lists them. A finding, once mended, goes into
# fuzz/regressions, which the test suite replays (fuzz/replay.cc).
#
#   fuzz/run.sh SECONDS [WORKERS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:?usage: fuzz/run.sh SECONDS [WORKERS]}
workers=${2:-6}

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

out=build/fuzz
rm -rf "$out/seeds"
mkdir -p "$out/seeds" "$out/corpus" "$out/findings"
# A seed is pedin.dat, the line end and "%%" line that separate it, and the
# console answers, as fuzz/fuzz_run.cc splits its input.
seed() {  # NAME PEDIN ANSWERS
  {
    if [ -f "$2" ]; then cat "$2"; fi
    printf '\n%%%%\n'
    if [ -f "$3" ]; then cat "$3"; fi
  } > "$out/seeds/$1"
}
shopt -s nullglob
for c in tests/cases/*/; do
  name=$(basename "$c")
  seed "case-$name" "$c/pedin.dat" "$c/answers"
done
for e in examples/*/; do
  seed "example-$(basename "$e")" "$e/pedin.dat" "$e/answers.txt"
done

before=$(ls "$out/findings" | wc -l)
"$out/fuzz_run" -fork="$workers" -max_total_time="$seconds" \
  -ignore_crashes=1 -ignore_ooms=1 -ignore_timeouts=1 -timeout=10 \
  -max_len=16384 -dict=fuzz/run.dict -artifact_prefix="$out/findings/" \
  -print_final_stats=1 "$out/corpus" "$out/seeds" fuzz/corpus fuzz/regressions 2>&1 | tee "$out/last.log"

after=$(ls "$out/findings" | wc -l)
if [ "$after" -gt "$before" ]; then
  echo "new findings in $out/findings:"
  ls -t "$out/findings" | head -n $((after - before))
  exit 1
fi
