# Writes the input of one benchmark case: DIR/pedin.dat and DIR/answers.
#
#   awk -v case=wide|many|pairs|typical|loops|pre|faulty|untyped -v dir=DIR -f bench/gen.awk
#
# wide     500 pedigrees of 20 persons (2 founders, 18 children of whom 10
#          are affected), 5 markers: 45 pairs per pedigree, the largest
#          pedfile.dat that the limits allow for this many persons.
# many     10000 pedigrees of 20 persons with at most one affected child
#          each, 5 markers: the table full, almost nothing to expand.
# pairs    10000 nuclear families of 2 founders and 2 to 6 children, exactly
#          two of them affected, 5 markers: one pair each, the shape of most
#          affected-sib-pair studies.
# typical  300 families of 4 to 8 persons with 2 to 4 affected children,
#          3 markers.
# loops    the pedigrees of many, whose links all loop: each child's
#          columns 6 and 7 name the next child and the last child's name
#          the first again, so that every chain of children goes round (for
#          the modes, bench/run.sh).
# faulty   the pedigrees of many, with every child's alleles drawn at
#          random rather than from its parents, as a misaligned file looks:
#          nearly every child and marker draws a Genotypes warning.
# untyped  the pedigrees of faulty with both founders untyped (0 0 at every
#          marker) and marker m of 5 * m alleles (up to 25): the shape of a
#          misaligned file in a study without the parents' genotypes, where
#          no child is at fault alone and each family is tested as a whole.
# pre      the pedigrees of many in the pre-link layout: pedigree,
#          individual, father, mother, sex, affection and the alleles, without
#          columns 5, 6, 7 and 9 (for --fill-links --pre).
#
# Each family is two founders (1, the father, sex 1; 2, the mother, sex 2)
# and their children 3, 4, ...; columns 5 to 7 link the first offspring and
# the next paternal and maternal sib, column 9 marks the first affected
# child as proband, and each child takes one allele of each marker from
# each parent. The numbers come from a fixed-seed Park-Miller generator in
# exact integer arithmetic, so every awk writes the same bytes.

function rnd(n) {  # 0 to n-1
  seed = (seed * 48271) % 2147483647
  return seed % n
}

function family(pedno, nkids, naff, nmark,    i, j, m, na, id, nl, nr, cnt, proband, line) {
  for (i = 1; i <= nkids; i++) aff[i] = 0
  for (cnt = 0; cnt < naff; ) {
    j = rnd(nkids) + 1
    if (!aff[j]) { aff[j] = 1; cnt++ }
  }
  for (m = 1; m <= nmark; m++) {
    na = untyped ? 5 * m : 4 + 2 * m
    fa1[m] = rnd(na) + 1; fa2[m] = rnd(na) + 1
    mo1[m] = rnd(na) + 1; mo2[m] = rnd(na) + 1
  }
  for (id = 1; id <= 2; id++) {
    if (pre) line = pedno " " id " 0 0 " id " 1"
    else line = pedno " " id " 0 0 " (nkids > 0 ? 3 : 0) " 0 0 " id " 0 1"
    for (m = 1; m <= nmark; m++)
      if (untyped) line = line " 0 0"
      else line = line " " (id == 1 ? fa1[m] " " fa2[m] : mo1[m] " " mo2[m])
    print line > pedin
  }
  proband = 0
  for (i = 1; i <= nkids; i++) {
    id = i + 2
    nl = i < nkids ? id + 1 : (loops && nkids > 0 ? 3 : 0)
    if (pre) line = pedno " " id " 1 2 " (rnd(2) + 1) " " (aff[i] ? 2 : 1)
    else {
      line = pedno " " id " 1 2 0 " nl " " nl " " (rnd(2) + 1)
      if (aff[i] && !proband) { proband = id; line = line " 1 2" }
      else line = line " 0 " (aff[i] ? 2 : 1)
    }
    for (m = 1; m <= nmark; m++)
      if (untyped) line = line " " (rnd(5 * m) + 1) " " (rnd(5 * m) + 1)
      else if (faulty) line = line " " (rnd(4 + 2 * m) + 1) " " (rnd(4 + 2 * m) + 1)
      else line = line " " (rnd(2) ? fa1[m] : fa2[m]) " " (rnd(2) ? mo1[m] : mo2[m])
    print line > pedin
  }
}

BEGIN {
  if (dir == "") dir = "."
  pedin = dir "/pedin.dat"
  answers = dir "/answers"
  seed = 20240601
  if (case == "wide") {
    nmark = 5
    for (p = 1; p <= 500; p++) family(1000 + p, 18, 10, nmark)
  } else if (case == "many") {
    nmark = 5
    for (p = 1; p <= 10000; p++) family(p, 18, rnd(2), nmark)
  } else if (case == "pairs") {
    nmark = 5
    for (p = 1; p <= 10000; p++) family(p, 2 + rnd(5), 2, nmark)
  } else if (case == "loops") {
    nmark = 5
    loops = 1
    for (p = 1; p <= 10000; p++) family(p, 18, rnd(2), nmark)
  } else if (case == "faulty") {
    nmark = 5
    faulty = 1
    for (p = 1; p <= 10000; p++) family(p, 18, rnd(2), nmark)
  } else if (case == "untyped") {
    nmark = 5
    untyped = 1
    for (p = 1; p <= 10000; p++) family(p, 18, rnd(2), nmark)
  } else if (case == "pre") {
    nmark = 5
    pre = 1
    for (p = 1; p <= 10000; p++) family(p, 18, rnd(2), nmark)
  } else if (case == "typical") {
    nmark = 3
    for (p = 1; p <= 300; p++) {
      nkids = 2 + rnd(5)
      top = nkids < 4 ? nkids : 4
      family(100 + p, nkids, 2 + rnd(top - 1), nmark)
    }
  } else {
    print "gen.awk: case must be wide, many, pairs, typical, loops, pre, faulty or untyped" > "/dev/stderr"
    exit 2
  }
  close(pedin)

  # The number of markers, the locus order (the markers, then the two
  # genes), then one male and one female fraction per interval.
  print nmark > answers
  for (k = 1; k <= nmark + 2; k++) print k > answers
  for (k = 1; k <= nmark + 1; k++) print 0.01 * k > answers
  for (k = 1; k <= nmark + 1; k++) print 0.015 * k > answers
  close(answers)
}
