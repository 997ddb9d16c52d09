#!/usr/bin/env bash
# A study with one bad family of each kind that the linkage programs
# refuse, handed to Debian's fastlink through --split, the Makefile and
# --collect:
#
#   failing.sh TOOL STUDYDIR
#
# STUDYDIR (tests/handover/failing) is examples/cohort with three families more:
# 901, first cousins 7 and 8 with affected children 9 and 10 (a loop);
# 902, whose affected children name a mother 7 without a record; and 903,
# whose affected child 3 is typed 0 3 at marker 1. At --max-pedigrees 32
# (two pairs a run) they fall in runs 6, 9 and 11.
# - --split says its runs, pairs, copies and the map between and around
#   the genes (an all-zero map from a decimal comma shows as zeros);
# - a plain `make -j 4` goes on past the three failed runs, ends non-zero,
#   and says each run with its count; every other run has its outfile.dat;
#   a second make tries only the three;
# - --collect names each failed run with the program's words and the
#   family it was at, one line per cause with its pedigree, the redo, and
#   writes nothing.
# Exit status 77 where unknown, linkmap or make is missing.
set -u
tool=$(realpath "$1")
study=$(realpath "$2")
. "$(dirname "$0")/../needfastlink.sh"
fail=0
say() { printf '%s\n' "$*" >&2; fail=1; }
cd "$work" || exit 1
cp "$study/pedin.dat" .
"$tool" -q < "$study/answers.txt" > /dev/null || { echo "the run failed" >&2; exit 1; }

# The figures of this machine masked.
mask() { sed -E 's/here [0-9]+ MB are available and [0-9]+ processors?/here M MB are available and P processors/; s/-j [0-9]+/-j J/g'; }
"$tool" --split r --max-pedigrees 32 > split.out 2> split.err || say "--split failed: $(cat split.err)"
[ -s split.err ] && say "--split wrote to standard error: $(cat split.err)"
mask < split.out > split.masked
cat > split.want <<'WANT'
22 runs in r: 43 pairs, 688 copies (at most 2 pairs a run)
the two genes (loci 3 and 4): male 0.20600, female 0.24400
gene 1 (locus 3) and marker 1: male 0.10000, female 0.12000
gene 1 (locus 3) and marker 2: male 0.15000, female 0.18000
gene 2 (locus 4) and marker 2: male 0.08000, female 0.10000
a run at 4 loci needs about 100 MB; here M MB are available and P processors: make -j J
next: make -C r -j J, or on a cluster: cd r && sbatch slurm.sh (1 task of up to 25 runs); then sibexpand --collect r
WANT
cmp -s split.masked split.want || say "--split's summary: $(diff split.want split.masked)"

# A decimal comma makes every fraction 0: the summary shows it.
mkdir comma && cp pedin.dat comma/
sed 's/\./,/' "$study/answers.txt" > comma/answers.txt
(cd comma && "$tool" -q < answers.txt > /dev/null 2>&1 && "$tool" --split r > ../comma.out) || say "the run or split with decimal commas failed"
grep -qx 'the two genes (loci 3 and 4): male 0.00000, female 0.00000' comma.out || say "an all-zero map not shown: $(cat comma.out)"

make -C r -j 4 > make1.out 2> make1.err && say "make succeeded with three bad families"
bad=" run006 run009 run011 "
for ((n = 1; n <= 22; n++)); do
  run=$(printf 'run%03d' $n)
  grep -qx "$run ($n of 22): unknown, then linkmap" make1.out || say "make does not say $run with its count"
  if [[ $bad == *" $run "* ]]; then
    [ -e "r/$run/outfile.dat" ] && say "$run left an outfile.dat"
    [ "$(cat "r/$run/failed" 2> /dev/null)" = "unknown 1" ] || say "$run/failed: $(cat "r/$run/failed" 2>&1)"
  else
    [ -s "r/$run/outfile.dat" ] || say "$run did not finish beside the failed runs"
  fi
done
make -C r -j 4 > make2.out 2>&1 && say "the second make succeeded"
[ "$(grep -c ': unknown, then linkmap$' make2.out)" = 3 ] || say "the second make did not try the three alone: $(cat make2.out)"

"$tool" --collect r > collect.out 2> collect.err
status=$?
[ $status = 2 ] || say "--collect exits $status, not 2"
[ -s collect.out ] && say "--collect wrote to standard output: $(cat collect.out)"
[ -e r/likelihoods.tsv ] && say "--collect wrote likelihoods.tsv"
cat > collect.want <<'WANT'
sibexpand: r/run006/outfile.dat: none: the run failed at pedigree 901 (pair 12, sibs 9 and 10, copy 177): unknown: The next pedigree appears to have an unbroken loop
sibexpand: r/run009/outfile.dat: none: the run failed at pedigree 902 (pair 17, sibs 3 and 4, copy 257): unknown: person number 7 occurs, but does not have his/her own line
sibexpand: r/run011/outfile.dat: none: the run failed at pedigree 903 (pair 21, sibs 3 and 4, copy 321): unknown: Error detected reading pedigree record 3. One 0 allele
sibexpand: 1 run: unknown: The next pedigree appears to have an unbroken loop: pedigree 901
sibexpand: 1 run: unknown: person number N occurs, but does not have his/her own line: pedigree 902
sibexpand: 1 run: unknown: Error detected reading pedigree record N. One 0 allele: pedigree 903
sibexpand: 3 runs to redo, then --collect again: make -C r run006 run009 run011, or on a cluster: cd r && sbatch --array=1 slurm.sh
WANT
cmp -s collect.err collect.want || say "--collect's messages: $(diff collect.want collect.err)"
[ $fail = 0 ] && echo "3 bad families named, 19 runs of 22 done"
exit $fail
