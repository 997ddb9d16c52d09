#!/usr/bin/env bash
# Fuzzes the tool for SECONDS per target with WORKERS processes (default
# 4), one target after the other:
#   run       the whole run, --check and --fill-links (fuzz/fuzz_run.cc)
#   handover  --split and --collect on the files of a run and the linkage
#             program's tables (fuzz/fuzz_handover.cc)
# Builds the fuzz preset; for run, makes seeds from the end-to-end cases
# and the examples; adds each target's committed seed corpus (fuzz/corpus,
# fuzz/handover-corpus) and regression inputs (fuzz/regressions,
# fuzz/handover-regressions), and keeps what it learns in
# build/fuzz/corpus and build/fuzz/handover/corpus. Inputs that crash a
# target, or break one of its checks, are written to build/fuzz/findings/
# (build/fuzz/handover/findings/); the script then exits 1 and lists them.
# A finding, once mended, goes into the target's regressions folder, which
# the test suite replays (fuzz/replay.cc).
#
#   fuzz/run.sh SECONDS [WORKERS [TARGET...]]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:?usage: fuzz/run.sh SECONDS [WORKERS [TARGET...]]}
workers=${2:-4}
shift $(($# < 2 ? $# : 2))
targets=("${@:-run}")
[ $# -gt 0 ] || targets=(run handover)

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

# A seed is pedin.dat, the line end and "%%" line that separate it, and the
# console answers, as fuzz/fuzz_run.cc splits its input.
seed() {  # DIR NAME PEDIN ANSWERS
  {
    if [ -f "$3" ]; then cat "$3"; fi
    printf '\n%%%%\n'
    if [ -f "$4" ]; then cat "$4"; fi
  } > "$1/$2"
}

status=0
for target in "${targets[@]}"; do
  case $target in
    run)
      out=build/fuzz binary=build/fuzz/fuzz_run dict=(-dict=fuzz/run.dict) maxlen=16384
      committed=(fuzz/corpus fuzz/regressions)
      rm -rf "$out/seeds"
      mkdir -p "$out/seeds"
      shopt -s nullglob
      for c in tests/cases/*/; do
        seed "$out/seeds" "case-$(basename "$c")" "$c/pedin.dat" "$c/answers"
      done
      for e in examples/*/; do
        seed "$out/seeds" "example-$(basename "$e")" "$e/pedin.dat" "$e/answers.txt"
      done
      committed+=("$out/seeds")
      ;;
    handover)
      out=build/fuzz/handover binary=build/fuzz/fuzz_handover dict=() maxlen=40000
      committed=(fuzz/handover-corpus fuzz/handover-regressions)
      ;;
    *)
      echo "fuzz/run.sh: no target $target (run, handover)" >&2
      exit 2
      ;;
  esac
  mkdir -p "$out/corpus" "$out/findings"
  before=$(ls "$out/findings" | wc -l)
  "$binary" -fork="$workers" -max_total_time="$seconds" \
    -ignore_crashes=1 -ignore_ooms=1 -ignore_timeouts=1 -timeout=10 \
    -max_len="$maxlen" "${dict[@]}" -artifact_prefix="$out/findings/" \
    -print_final_stats=1 "$out/corpus" "${committed[@]}" 2>&1 | tee "$out/last.log"
  after=$(ls "$out/findings" | wc -l)
  if [ "$after" -gt "$before" ]; then
    echo "new findings of $target in $out/findings:"
    ls -t "$out/findings" | head -n $((after - before))
    status=1
  fi
done
exit $status
