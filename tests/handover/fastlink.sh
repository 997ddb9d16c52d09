#!/usr/bin/env bash
# The larger example handed to Debian's fastlink through --split, the
# Makefile and --collect:
#
#   fastlink.sh TOOL EXAMPLEDIR
#
# - split with the defaults and with --max-pedigrees 32, the runs'
#   pedfile.dat joined are the original, and every copy gets
#   the same likelihoods, all finite (a copy's likelihood does not depend
#   on the run it is in);
# - a run whose pedfile.dat is gone before `make -j 4` fails alone: the
#   others finish, --collect names it, writes nothing and exits 2; with
#   the file back, make redoes that run alone and --collect exits 0;
# - make UNKNOWN=... LINKMAP=... runs the programs named;
# - the directories' names hold blanks, quotes and $(...): nothing in
#   them is run.
# Exit status 77 where unknown, linkmap or make is missing.
set -u
tool=$(realpath "$1")
example=$(realpath "$2")
. "$(dirname "$0")/../needfastlink.sh"
fail=0
say() { printf '%s\n' "$*" >&2; fail=1; }

cd "$work" || exit 1
cp "$example/pedin.dat" .
"$tool" -q < "$example/answers.txt" > /dev/null || { echo "the run failed" >&2; exit 1; }
one="$work/all in 'one' \$(touch injected)"
small="$work/small; touch injected2 & \`touch injected3\`"
"$tool" --split "$one" || say "--split with the defaults failed"
"$tool" --split "$small" --max-pedigrees 32 || say "--split --max-pedigrees 32 failed"
[ $fail = 0 ] || exit 1
nruns() { echo $(($(wc -l < "$1/runs.tsv") - 1)); }
# The runs' pedfile.dat joined in the order of runs.tsv are the original.
for d in "$one" "$small"; do
  awk -F'\t' 'NR > 1 { print $1 }' "$d/runs.tsv" | while read -r r; do cat "$d/$r/pedfile.dat"; done |
    cmp -s - pedfile.dat || say "$d: the runs' pedfile.dat joined are not pedfile.dat"
done
[ "$(nruns "$small")" -gt "$(nruns "$one")" ] || say "--max-pedigrees 32 makes no more runs than the defaults"

make -s -C "$one" -j 4 > /dev/null 2>&1 || say "make in the defaults' split failed"
"$tool" --collect "$one" || say "--collect of the defaults' split exits $?"

# UNKNOWN and LINKMAP name the programs: a preprocessor that fails leaves
# no outfile.dat, the real one makes it again.
rm "$one/run001/outfile.dat"
make -s -C "$one" run001 UNKNOWN=false > /dev/null 2>&1 && say "make UNKNOWN=false succeeded"
[ -e "$one/run001/outfile.dat" ] && say "make UNKNOWN=false left an outfile.dat"
make -s -C "$one" run001 UNKNOWN="$(command -v unknown)" LINKMAP="$(command -v linkmap)" > /dev/null 2>&1 &&
  [ -s "$one/run001/outfile.dat" ] || say "make UNKNOWN=... LINKMAP=... did not make run001"

# One run fails: its pedfile.dat is gone before make.
mv "$small/run002/pedfile.dat" "$work/kept"
# The Makefile goes on past the failed run by itself (no -k here).
make -C "$small" -j 4 > "$work/make1.out" 2>&1 && say "make succeeded without run002/pedfile.dat"
for f in "$small"/run*/; do
  r=$(basename "$f")
  if [ "$r" = run002 ]; then
    [ -e "$f/outfile.dat" ] && say "run002 left an outfile.dat"
  else
    [ -s "$f/outfile.dat" ] || say "$r did not finish beside the failed run002"
  fi
done
"$tool" --collect "$small" 2> "$work/collect.err"
status=$?
[ $status = 2 ] || say "--collect with run002 missing exits $status, not 2"
grep -q "^sibexpand: .*/run002/outfile.dat: none: " "$work/collect.err" || say "--collect does not name run002: $(cat "$work/collect.err")"
grep -q -- "--array=1 slurm.sh\$" "$work/collect.err" || say "--collect gives no sbatch list of the task of run002"
# The run, its cause's line and the redo.
[ "$(grep -c '^sibexpand: ' "$work/collect.err")" = 3 ] || say "--collect names more than run002: $(cat "$work/collect.err")"
[ -e "$small/likelihoods.tsv" ] && say "--collect wrote likelihoods.tsv with a run missing"

# Mended: make redoes run002 alone.
mv "$work/kept" "$small/run002/pedfile.dat"
make -C "$small" -j 4 > "$work/make2.out" 2>&1 || say "make after the mend failed: $(tail -3 "$work/make2.out")"
made=$(grep -c ': unknown, then linkmap$' "$work/make2.out")
grep -q "^run002 (2 of $(nruns "$small")): unknown, then linkmap\$" "$work/make2.out" && [ "$made" = 1 ] ||
  say "make redid $made runs, not run002 alone"
"$tool" --collect "$small" || say "--collect after the mend exits $?"

# The same likelihoods copy for copy: every column but run.
if [ $fail = 0 ]; then
  cut -f 1,3- "$one/likelihoods.tsv" > "$work/a"
  cut -f 1,3- "$small/likelihoods.tsv" > "$work/b"
  cmp -s "$work/a" "$work/b" || say "the likelihoods differ between the two splits: $(diff "$work/a" "$work/b" | head -5)"
  rows=$(($(wc -l < "$work/a") - 1))
  copies=$(($(wc -l < "$one/copies.tsv") - 1))
  [ "$rows" -ge "$copies" ] && [ "$copies" -gt 0 ] || say "$rows rows for $copies copies"
fi
[ -n "$(find "$work" -type f -name "injected*")" ] && say "a command in a directory's name was run"
[ $fail = 0 ] && echo "$(basename "$example"): $(nruns "$one") and $(nruns "$small") runs, the same likelihoods"
exit $fail
