#!/usr/bin/env bash
# The Genotypes findings of `sibexpand --check` against a real linkage
# program: on planted studies, the pedigrees with a Genotypes finding must
# be exactly those in which fastlink's `unknown` reports an
# incompatibility.
#
#   checkunknown.sh TOOL [STUDIES]
#
# Each study (STUDIES of them, default 6) is written by the awk below from
# a fixed seed: 40 pedigrees of two markers with alleles 1 to 6, none with
# a loop or a genotype with one allele 0 (which unknown refuses outright).
# Half are nuclear families of two founders and two to five children; the
# others three generations, two founders whose two children each marry
# someone from outside and have children of their own. Parents are typed
# or not at random, the middle generation mostly not; the genotypes follow
# Mendel's rules, but in about two thirds of the pedigrees one child's
# are drawn at random at the first marker (and typed). The links (columns 5 to 7) are filled by
# `sibexpand --fill-links`.
#
# unknown reads the study itself: pedin.dat as its pedigree file, and a
# locus file of an affection-status locus (column 10) and the two markers.
# Its penetrances are all one half, so that the affection status binds
# nothing. It runs with standard input from /dev/null, which answers its
# prompts.
#
# Exit status: 0 when they agree on every study, 1 when not (each
# disagreement named), 77 when unknown is not installed.
set -u
[ $# -ge 1 ] || { echo "usage: checkunknown.sh TOOL [STUDIES]" >&2; exit 2; }
tool=$(realpath "$1")
studies=${2:-6}
command -v unknown > /dev/null || { echo "unknown is not installed (Debian package fastlink): skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[ -n "${KEEP:-}" ] && trap - EXIT && echo "$work"

fail=0
for ((s = 1; s <= studies; s++)); do
  dir=$work/study$s
  mkdir -p "$dir"
  awk -v seed=$((20220 + s)) '
  function rnd(n) { seed = (seed * 48271) % 2147483647; return seed % n }
  function typed(p) { return rnd(100) < p }
  # The genotype of person x at marker m: from the parents f and g, or at
  # random for a founder (f = 0) or where it is planted.
  function give(x, f, g, m, planted) {
    if (f == 0 || planted) { a[x, m] = rnd(6) + 1; b[x, m] = rnd(6) + 1; return }
    a[x, m] = rnd(2) ? a[f, m] : b[f, m]; b[x, m] = rnd(2) ? a[g, m] : b[g, m]
  }
  # Affection at random but in the third generation, where a pair would
  # not be two children of founders.
  function person(ped, x, f, g, sex, p, planted, third,    m, line) {
    for (m = 1; m <= 2; m++) give(x, f, g, m, planted && m == 1)
    line = ped " " x " " f " " g " 0 0 0 " sex " 0 " (third ? 1 : rnd(3))
    for (m = 1; m <= 2; m++) line = line " " (planted || typed(p) ? a[x, m] " " b[x, m] : "0 0")
    print line
  }
  BEGIN {
    for (ped = 1; ped <= 40; ped++) {
      plant = rnd(3) != 0 ? 3 + rnd(4) : 0  # which person, if any, is drawn at random (and typed)
      if (ped % 2) {
        n = 2 + rnd(4)
        person(ped, 1, 0, 0, 1, 50, 0); person(ped, 2, 0, 0, 2, 50, 0)
        for (k = 1; k <= n; k++) person(ped, 2 + k, 1, 2, 1 + rnd(2), 85, plant == 2 + k)
      } else {
        person(ped, 1, 0, 0, 1, 50, 0); person(ped, 2, 0, 0, 2, 50, 0)
        person(ped, 3, 1, 2, 1, 20, plant == 3); person(ped, 4, 1, 2, 2, 20, plant == 4)
        person(ped, 5, 0, 0, 2, 40, 0); person(ped, 6, 0, 0, 1, 40, 0)
        n = 1 + rnd(3)
        for (k = 1; k <= n; k++) person(ped, 6 + k, 3, 5, 1 + rnd(2), 90, plant == 5 && k == 1, 1)
        for (k = 1; k <= n; k++) person(ped, 6 + n + k, 6, 4, 1 + rnd(2), 90, plant == 6 && k == 1, 1)
      }
    }
  }' > "$dir/raw.dat"
  (cd "$dir" && cp raw.dat pedin.dat && "$tool" --fill-links > filled.dat && mv filled.dat pedin.dat) ||
    { echo "study $s: --fill-links failed" >&2; fail=1; continue; }
  (cd "$dir" && "$tool" --check > check.txt 2>&1)
  # The Genotypes findings: "pedigree P, person I: marker M genotype ..." or
  # "pedigree P, person I: marker M: ...".
  sed -n 's/^sibexpand: pedin.dat:[0-9]*: warning: pedigree \([0-9]*\), person [0-9]*: marker [0-9]*\( genotype\|:\) .*/\1/p' \
    "$dir/check.txt" | sort -nu > "$dir/ours"
  others=$(grep 'warning:' "$dir/check.txt" | grep -v -E ': marker [0-9]+( genotype|:) ')
  if [ -n "$others" ]; then
    echo "study $s: findings other than Genotypes, which the study should not draw:" >&2
    head -3 <<< "$others" >&2
    fail=1
  fi

  mkdir "$dir/unknown"
  cp "$dir/pedin.dat" "$dir/unknown/pedfile.dat"
  cat > "$dir/unknown/datafile.dat" <<'EOF'
3 0 0 4
0 0.0 0.0 0
1 2 3
1 2 # affection status
0.99000 0.01000
1
0.50000 0.50000 0.50000
3 6 # marker no: 1
0.16667 0.16667 0.16667 0.16667 0.16667 0.16666
3 6 # marker no: 2
0.16667 0.16667 0.16667 0.16667 0.16667 0.16666
0 0
0.10000 0.10000
1 0.10000 0.45000
EOF
  (cd "$dir/unknown" && timeout 120 unknown < /dev/null > out.txt 2>&1)
  # "Ped.  P" begins each pedigree; an incompatibility is reported within it.
  awk '/^Ped\. / { ped = $2 } /Incompatibility/ && ped != "" { print ped }' "$dir/unknown/out.txt" |
    sort -nu > "$dir/theirs"
  if ! grep -q '^Ped\. ' "$dir/unknown/out.txt"; then
    echo "study $s: unknown read no pedigree:" >&2
    tail -5 "$dir/unknown/out.txt" >&2
    fail=1
    continue
  fi
  if ! cmp -s "$dir/ours" "$dir/theirs"; then
    echo "study $s: pedigrees with a Genotypes finding / with an incompatibility in unknown:" >&2
    diff "$dir/ours" "$dir/theirs" | sed -n 's/^< /  only sibexpand: pedigree /p; s/^> /  only unknown: pedigree /p' >&2
    fail=1
  else
    echo "study $s: $(wc -l < "$dir/theirs") of 40 pedigrees incompatible, in agreement"
  fi
done
exit $fail
