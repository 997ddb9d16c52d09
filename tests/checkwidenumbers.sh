#!/usr/bin/env bash
# Persons numbered 100 to 999 downstream: an example's pedin.dat with
# every person number n (columns 2 to 7, 0 kept) made 999 - 34 (n - 1),
# so that each stands in a field of 3 that it fills, is run, split, run by
# fastlink's `unknown` and `linkmap` through the split's Makefile and
# collected, as is the example itself; and so is that file renumbered by
# `sibexpand --renumber`:
#
#   checkwidenumbers.sh TOOL EXAMPLEDIR
#
# The wide file's pedfile.dat must be the example's line for line but for
# those numbers, field by field when the lines are cut at blanks (no two
# numbers run together); the renumbered file's must be the wide file's
# but for the numbers, mapped by the table that --renumber writes on
# standard error ("pedigree 7: 965=1 931=2 ..."). Every copy must get the
# same likelihoods in all three, with no "Incompatibility" or "ERROR"
# from unknown.
#
# Exit status: 0 when they hold, 1 when not, 77 when fastlink or make is
# not installed.
set -u
[ $# -eq 2 ] || { echo "usage: checkwidenumbers.sh TOOL EXAMPLEDIR" >&2; exit 2; }
tool=$(realpath "$1")
dir=$(realpath "$2")
. "$(dirname "$0")/needfastlink.sh"
mkdir "$work/plain" "$work/wide" "$work/renumbered"
cp "$dir/pedin.dat" "$work/plain/"
awk '{ for (c = 2; c <= 7; c++) if ($c != 0) $c = 999 - 34 * ($c - 1); print }' "$dir/pedin.dat" > "$work/wide/pedin.dat"
awk '{ for (c = 2; c <= 7; c++) if ($c != 0 && ($c < 100 || $c > 999)) bad = 1 } END { exit bad }' \
  "$work/wide/pedin.dat" || { echo "the example's persons do not all map to 100 to 999" >&2; exit 1; }
(cd "$work/wide" && "$tool" --renumber > "$work/renumbered/pedin.dat" 2> "$work/table") ||
  { echo "--renumber failed:" >&2; cat "$work/table" >&2; exit 1; }

fail=0
for v in plain wide renumbered; do
  (cd "$work/$v" && "$tool" -q < "$dir/answers.txt" > /dev/null && "$tool" --split runs) ||
    { echo "$v: the run or --split failed" >&2; exit 1; }
  make -C "$work/$v/runs" -j 4 -k > "$work/$v/make.out" 2>&1 || { echo "$v: make failed" >&2; fail=1; }
  if grep -l -E 'Incompatibility|ERROR' "$work/$v"/runs/run*/unknown.out >&2; then
    echo "$v: unknown reports an incompatibility or an error" >&2
    fail=1
  fi
  "$tool" --collect "$work/$v/runs" || { echo "$v: --collect failed" >&2; fail=1; }
done
[ $fail = 0 ] || exit 1

# pedfile.dat: the same fields on every line, the numbers of columns 2 to
# 7 (fields 2 to 7 of the line) mapped.
awk 'NR == FNR { plain[FNR] = $0; next }
  { n = split(plain[FNR], p, " ")
    if (n != NF) { printf "line %d: %d fields, %d on the plain line\n", FNR, NF, n; bad = 1; next }
    for (i = 1; i <= NF; i++) {
      want = (i >= 2 && i <= 7 && p[i] != 0) ? 999 - 34 * (p[i] - 1) : p[i]
      if ($i != want) { printf "line %d, field %d: %s where %s is due\n", FNR, i, $i, want; bad = 1; next }
    } }
  END { if (FNR != length(plain)) { print "not as many lines"; bad = 1 }; exit bad }' \
  "$work/plain/pedfile.dat" "$work/wide/pedfile.dat" | head -5 >&2
[ "${PIPESTATUS[0]}" = 0 ] || { echo "pedfile.dat is not the example's but for the numbers" >&2; exit 1; }

# likelihoods.tsv: the same rows, the sibs' numbers (columns 5 and 6) mapped.
if ! awk -F'\t' -v OFS='\t' 'NR > 1 { $5 = 999 - 34 * ($5 - 1); $6 = 999 - 34 * ($6 - 1) } { print }' \
  "$work/plain/runs/likelihoods.tsv" | cmp -s - "$work/wide/runs/likelihoods.tsv"; then
  echo "the likelihoods differ:" >&2
  diff <(awk -F'\t' -v OFS='\t' 'NR > 1 { $5 = 999 - 34 * ($5 - 1); $6 = 999 - 34 * ($6 - 1) } { print }' \
    "$work/plain/runs/likelihoods.tsv") "$work/wide/runs/likelihoods.tsv" | head -6 >&2
  exit 1
fi
# The renumbered file: the wide one's lines, its numbers mapped by the
# table, pedigree by pedigree; the table's pedigrees are those of the file
# in its order, one line each.
awk -v out="$work/renumbered/pedfile.dat" '
  FILENAME == ARGV[1] {  # the table
    if ($1 != "pedigree" || $2 != $2 + 0 ":") { print "not a table line: " $0; bad = 1; exit }
    ped[++n] = $2 + 0
    for (i = 3; i <= NF; i++) { split($i, p, "="); to[n, p[1]] = p[2] }
    next
  }
  FILENAME == ARGV[2] {  # the wide pedin.dat: which table line each pedigree is
    if (FNR == 1 || $1 != last) { k++; last = $1; if (ped[k] != $1) { print "the table has pedigree " ped[k] " where the file has " $1; bad = 1; exit } }
    next
  }
  END { if (!bad && k != n) { print "the table has " n " pedigrees, the file " k; bad = 1 }; exit bad }
' "$work/table" "$work/wide/pedin.dat" >&2 || { echo "the table of --renumber is not that of the file" >&2; exit 1; }
awk '
  FILENAME == ARGV[1] { for (i = 3; i <= NF; i++) { split($i, p, "="); to[$2 + 0, p[1]] = p[2] }; next }
  FILENAME == ARGV[2] { wide[FNR] = $0; next }
  { n = split(wide[FNR], w, " ")
    if (n != NF) { printf "line %d: %d fields, %d on the wide line\n", FNR, NF, n; bad = 1; exit }
    ped = w[NF]
    for (i = 1; i <= NF; i++) {
      want = (i >= 2 && i <= 7 && w[i] != 0) ? to[ped, w[i]] : w[i]
      if ($i != want) { printf "line %d, field %d: %s where %s is due\n", FNR, i, $i, want; bad = 1; exit }
    } }
  END { exit bad }' "$work/table" "$work/wide/pedfile.dat" "$work/renumbered/pedfile.dat" >&2 ||
  { echo "the renumbered pedfile.dat is not the wide one's but for the numbers" >&2; exit 1; }
if ! cut -f1-4,7- "$work/wide/runs/likelihoods.tsv" | cmp -s - <(cut -f1-4,7- "$work/renumbered/runs/likelihoods.tsv"); then
  echo "the renumbered file's likelihoods differ" >&2
  exit 1
fi

echo "$(basename "$dir"): persons numbered 100 to 999, and renumbered, give the same $(($(wc -l < "$work/wide/runs/likelihoods.tsv") - 1)) likelihoods"
