#!/usr/bin/env bash
# The whole walk of a study through Debian's fastlink: a run, --split,
# make, --collect and --mls:
#
#   walk.sh TOOL EXAMPLEDIR
#
# - the study of EXAMPLEDIR: --mls exits 0 and writes mls.tsv with the
#   seven models in order; the null row holds the prior of the classes
#   worked out here from the map of datafile.dat (the fractions between
#   the genes composed without interference); the MLS stand in the
#   models' order; each model's LOD in mls-pairs.tsv summed over the pairs
#   is its MLS; the table on standard output shows the same MLS; and
#   with --weights sibship the pairs of a sibship of n weigh 2/n;
# - a family whose sibs are untyped (the founders alone typed): linkmap's
#   likelihood of each copy is the copy's prior under the map, and every
#   model's MLS is 0.
# Exit status 77 where unknown, linkmap or make is missing.
set -u
tool=$(realpath "$1")
example=$(realpath "$2")
. "$(dirname "$0")/../needfastlink.sh"
fail=0
say() { printf '%s\n' "$*" >&2; fail=1; }

walk() {  # walk DIR: the run's files of the working directory to DIR/likelihoods.tsv
  "$tool" --split "$1" > /dev/null || { say "--split $1 failed"; return 1; }
  make -s -C "$1" -j 4 > /dev/null 2>&1 || { say "make -C $1 failed"; return 1; }
  "$tool" --collect "$1" || { say "--collect $1 exits $?"; return 1; }
}

mkdir "$work/study" && cd "$work/study" || exit 1
cp "$example/pedin.dat" .
"$tool" -q < "$example/answers.txt" > /dev/null || { echo "the run failed" >&2; exit 1; }
walk runs || exit 1
"$tool" --mls runs > "$work/all.out" || say "--mls exits $?"
[ "$(head -1 runs/mls.tsv)" = "$(printf 'evaluation\tmodel\tparameters\tlod\tz00\tz01\tz02\tz10\tz11\tz12\tz20\tz21\tz22\tlambda_gene1\tlambda_gene2')" ] ||
  say "mls.tsv has not its head: $(head -1 runs/mls.tsv)"
[ "$(cut -f 2,3 runs/mls.tsv | tail -n +2 | tr '\t\n' ': ')" = "null:0 general:8 product:4 gene1:2 gene2:2 gene1_triangle:2 gene2_triangle:2 " ] ||
  say "the models of mls.tsv: $(cut -f 2,3 runs/mls.tsv | tr '\n' ' ')"

# The prior of the nine classes from datafile.dat's order line and
# fraction lines: configuration k = 8a + 4b + 2c + d + 1 has m(b, d) f(a, c).
awk -v out="$work/prior" '
  NR == 1 { n = $1 }
  NR == 3 { for (i = 1; i <= n; i++) if ($i == n - 1) g1 = i; else if ($i == n) g2 = i }
  NR == 3 * (n - 2) + 12 { for (i = 1; i < n; i++) male[i] = $i }
  NR == 3 * (n - 2) + 13 { for (i = 1; i < n; i++) female[i] = $i }
  END {
    lo = g1 < g2 ? g1 : g2; hi = g1 < g2 ? g2 : g1
    tm = 0; tf = 0
    for (i = lo; i < hi; i++) { tm = tm + male[i] - 2 * tm * male[i]; tf = tf + female[i] - 2 * tf * female[i] }
    pm = tm * tm + (1 - tm) * (1 - tm); pf = tf * tf + (1 - tf) * (1 - tf)
    for (a = 0; a < 2; a++) for (b = 0; b < 2; b++) for (c = 0; c < 2; c++) for (d = 0; d < 2; d++) {
      m = b == d ? pm / 2 : (1 - pm) / 2; f = a == c ? pf / 2 : (1 - pf) / 2
      z[3 * (a + b) + c + d] += m * f
    }
    for (i = 0; i < 9; i++) printf "%.6f%s", z[i], i < 8 ? "\t" : "\n" > out
  }' runs/run001/datafile.dat
[ "$(awk -F'\t' '$2 == "null" { print $5 "\t" $6 "\t" $7 "\t" $8 "\t" $9 "\t" $10 "\t" $11 "\t" $12 "\t" $13 }' runs/mls.tsv)" = "$(cat "$work/prior")" ] ||
  say "the null row's z are not the prior $(cat "$work/prior"): $(grep null runs/mls.tsv)"
# MLS of general >= product >= gene1 >= gene1_triangle >= 0, and gene 2.
awk -F'\t' 'NR > 1 { lod[$2] = $4 }
  END {
    ok = lod["null"] == 0 && lod["general"] >= lod["product"] &&
         lod["product"] >= lod["gene1"] && lod["gene1"] >= lod["gene1_triangle"] && lod["gene1_triangle"] >= 0 &&
         lod["product"] >= lod["gene2"] && lod["gene2"] >= lod["gene2_triangle"] && lod["gene2_triangle"] >= 0
    exit !ok
  }' runs/mls.tsv || say "the MLS are not in the models' order: $(cut -f 2,4 runs/mls.tsv | tr '\n' ' ')"
# The pairs' LODs weighted and summed: each model's MLS, up to the
# rounding of 6 decimals a pair.
sums() {  # sums DIR: model MLS sum for the four models of mls-pairs.tsv
  awk -F'\t' 'FNR == NR { if (FNR > 1) lod[$2] = $4; next }
    FNR > 1 { n++; for (m = 7; m <= 10; m++) s[m] += $5 * $m }
    END {
      split("lod_general lod_product lod_gene1 lod_gene2", names, " ")
      split("general product gene1 gene2", models, " ")
      for (m = 7; m <= 10; m++) {
        d = s[m] - lod[models[m - 6]]; if (d < 0) d = -d
        if (d > 1e-6 * n + 1e-6) { print models[m - 6] ": " lod[models[m - 6]] ", pairs sum to " s[m]; bad = 1 }
      }
      exit bad
    }' "$1/mls.tsv" "$1/mls-pairs.tsv"
}
sums runs || say "mls-pairs.tsv does not sum to mls.tsv"
# The table on standard output shows each model's MLS.
awk -F'\t' 'NR > 1 { print $2, $4 }' runs/mls.tsv | while read -r model lod; do
  grep -Eq "^$model +[0-9]+ +$lod " "$work/all.out" || say "standard output lacks $model $lod: $(cat "$work/all.out")"
done
grep -q '^interaction LOD (general - product): ' "$work/all.out" || say "standard output lacks the interaction LOD"

# By sibship: a pair of a sibship of n whose every two sibs form a pair
# weighs 2/n; the pairs are those of examples/study.
"$tool" --mls runs --weights sibship > /dev/null || say "--mls --weights sibship exits $?"
awk -F'\t' 'NR > 1 { n[$2]++ } END { for (p in n) print p, n[p] }' runs/mls-pairs.tsv > "$work/perped"
awk -F'\t' 'FNR == NR { pairs[$1] = $2; next }
  FNR > 1 {
    e = pairs[$2]; s = (1 + sqrt(1 + 8 * e)) / 2
    w = sprintf("%.6f", 2 / s)
    if (s != int(s) || w != $5) { print "pair " $1 " of pedigree " $2 ": weight " $5 ", not " w; bad = 1 }
  }
  END { exit bad }' <(tr ' ' '\t' < "$work/perped") runs/mls-pairs.tsv || say "the sibship weights are not 2/n"
sums runs || say "mls-pairs.tsv does not sum to mls.tsv by sibship"

# A family whose sibs are untyped: no information on their sharing.
mkdir "$work/none" && cd "$work/none" || exit 1
cat > pedin.dat << 'PED'
  1  1  0  0  3  0  0  1  0  1  1  2
  1  2  0  0  3  0  0  2  0  1  3  4
  1  3  1  2  0  4  4  1  0  2  0  0
  1  4  1  2  0  0  0  2  0  2  0  0
PED
printf '1\n1 2 3\n0.1\n0.2\n0.15\n0.25\n' | "$tool" -q > /dev/null || { echo "the run of the untyped family failed" >&2; exit 1; }
walk runs || exit 1
# Genes at 0.2 (male) and 0.25 (female): psi_m = 0.68, psi_f = 0.625.
# Copy 1 has prior 0.34 * 0.3125, copy 2 0.16 * 0.3125, copy 5 (a = 0,
# b = 1, c = d = 0) 0.16 * 0.3125, copy 9 (a = 1) 0.34 * 0.1875.
awk -F'\t' 'NR > 1 { l[$7] = $11 }
  END {
    want[2] = log(0.16 / 0.34); want[5] = log(0.16 / 0.34); want[9] = log(0.1875 / 0.3125)
    for (k in want) { d = l[k] - l[1] - want[k]; if (d < 0) d = -d; if (d > 1e-5) { print "copy " k; bad = 1 } }
    exit bad
  }' runs/likelihoods.tsv || say "linkmap's likelihoods of the untyped family are not the priors"
"$tool" --mls runs > /dev/null || say "--mls of the untyped family exits $?"
awk -F'\t' 'NR > 1 && ($4 > 1e-5 || $4 < -1e-5) { bad = 1 } END { exit bad }' runs/mls.tsv ||
  say "the untyped family has an MLS that is not 0: $(cut -f 2,4 runs/mls.tsv | tr '\n' ' ')"
[ $fail = 0 ] && echo "$(basename "$example"): $(($(wc -l < "$work/study/runs/mls-pairs.tsv") - 1)) pairs, the walk through --mls"
exit $fail
