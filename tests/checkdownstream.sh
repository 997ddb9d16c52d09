#!/usr/bin/env bash
# Runs the tool on an example folder (its pedin.dat and answers.txt) in a
# fresh directory and hands what it wrote to a real linkage program,
# fastlink's `unknown` and `linkmap`, which must accept every copy:
#
#   checkdownstream.sh TOOL EXAMPLEDIR
#
# TOOL is a path, or a name looked up in PATH; EXAMPLEDIR holds pedin.dat
# and answers.txt.
#
# The Debian build of fastlink holds at most 150 pedigrees and 1000 persons
# in one run and 25 alleles per locus (and aborts at 7 loci), so
# pedfile.dat is handed over as `sibexpand --split` cuts it, with its
# defaults: runs of whole pairs that fit, run by the Makefile it writes,
# up to four at once, and gathered by `sibexpand --collect`. A run is
# accepted when no line of unknown's output holds "Incompatibility" or
# "ERROR", linkmap succeeds, and every copy gets a finite ln-likelihood
# above -1e10 (linkmap writes -1e20 for a copy whose genotypes cannot be
# inherited).
#
# Exit status: 0 accepted, 1 not (each failing copy is named with the
# pedigree it came from), 77 when unknown or linkmap is not installed.
set -u
[ $# -eq 2 ] || { echo "usage: checkdownstream.sh TOOL EXAMPLEDIR" >&2; exit 2; }
case $1 in
  */*) tool=$(realpath "$1") ;;
  *) tool=$(command -v "$1") || { echo "$1: not found" >&2; exit 2; } ;;
esac
dir=$(realpath "$2")
. "$(dirname "$0")/needfastlink.sh"
cp "$dir/pedin.dat" "$work/"
(cd "$work" && "$tool" < "$dir/answers.txt" > /dev/null) || { echo "the run failed" >&2; exit 1; }
(cd "$work" && "$tool" --split runs) || exit 1

fail=0
make -C "$work/runs" -j 4 -k > "$work/make.out" 2>&1 || fail=1
# unknown stops at each fault with "Press <Enter> to continue"; the
# Makefile's empty input lets it run on, so that every fault is listed.
while IFS=$'\t' read -r run first last _; do
  [ "$run" = run ] && continue
  if grep -q -E 'Incompatibility|ERROR' "$work/runs/$run/unknown.out"; then
    echo "copies $first to $last: unknown reports (with the number of lines):" >&2
    grep -E 'Incompatibility|ERROR' "$work/runs/$run/unknown.out" | sed 's/.*UNKNOWN//' | sort | uniq -c | head -10 >&2
    fail=1
  fi
  if [ ! -f "$work/runs/$run/outfile.dat" ]; then
    echo "copies $first to $last: linkmap failed:" >&2
    tail -5 "$work/runs/$run/linkmap.out" >&2
    fail=1
  fi
done < "$work/runs/runs.tsv"

if "$tool" --collect "$work/runs" 2> "$work/collect.err"; then
  # likelihoods.tsv: copy run pair pedigree ... evaluation ln_like log10_like
  awk -F'\t' 'NR > 1 && $11 + 0 <= -1e10 {
    printf "copy %d (pedigree %s): ln-likelihood %s\n", $1, $4, $11; bad = 1 }
    END { exit bad }' "$work/runs/likelihoods.tsv" >&2 || fail=1
else
  cat "$work/collect.err" >&2
  fail=1
fi

if [ $fail -ne 0 ]; then
  echo "$(basename "$dir"): the linkage program does not accept every copy" >&2
  exit 1
fi
copies=$(($(wc -l < "$work/runs/copies.tsv") - 1))
runs=$(($(wc -l < "$work/runs/runs.tsv") - 1))
[ "$runs" = 1 ] && word=run || word=runs
echo "$(basename "$dir"): $copies copies in $runs $word, all accepted by unknown and linkmap"
exit 0
