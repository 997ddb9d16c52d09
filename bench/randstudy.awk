# Writes a random study for bench/compare.sh: DIR/pedin.dat and
# DIR/answers, from the seed SEED (any positive integer), the same bytes
# from every awk.
#
#   awk -v seed=SEED -v dir=DIR [-v untyped=1] -f bench/randstudy.awk
#
# Each study mixes what the tool meets: pedigrees of 1 to 20 records,
# 0 to 10 affected children, founders of either sex or of another code,
# numbers repeated within a pedigree, pedigree numbers seen again, numbers
# of one to ten digits and negative ones in every column, alleles up to
# 127, zeros, links right, wrong and missing, records over two lines and
# numbers after a record. With untyped=1 the founders are mostly untyped
# (0 0) and the children of a pedigree take their alleles, of 3 to 25 per
# marker, either from two hidden parents or at random, some of them 0:
# studies whose families the checks test as wholes.
function rnd(n) {  # 0 to n-1
  seed = (seed * 48271) % 2147483647
  return seed % n
}
function pick(a, b) { return a + rnd(b - a + 1) }
# A column's number: mostly small, now and then far out.
function num(small,    r) {
  r = rnd(200)
  if (r == 0) return -pick(1, 99)
  if (r == 1) return pick(1000, 99999)
  if (r == 2) return pick(100000000, 2147483647)
  if (r == 3) return -pick(100000, 2147483647)
  return pick(0, small)
}
BEGIN {
  if (dir == "") dir = "."
  if (seed == "" || seed < 1) seed = 1
  seed = (seed * 7919) % 2147483647 + 1
  pedin = dir "/pedin.dat"
  answers = dir "/answers"
  nmark = pick(1, 5)
  npeds = pick(1, 60)
  odd = rnd(3) == 0  # a study with faults in its columns
  pedno = pick(1, 500)
  for (p = 1; p <= npeds; p++) {
    if (rnd(15) == 0) pedno = pick(1, 500); else pedno += pick(1, 3)
    n = pick(1, 20)
    nf = n < 2 ? n : 2
    naff = 0
    if (untyped) {
      atrandom = rnd(2)
      for (m = 1; m <= nmark; m++) {
        na[m] = pick(3, 25)
        for (k = 0; k < 4; k++) hidden[m, k] = pick(1, na[m])
      }
    }
    for (i = 1; i <= n; i++) {
      id = rnd(12) == 0 ? pick(1, n) : i
      if (odd && rnd(10) == 0) id = num(30)
      founder = i <= nf
      fa = founder ? 0 : 1; mo = founder ? 0 : 2
      if (odd && rnd(12) == 0) fa = num(n)
      if (odd && rnd(12) == 0) mo = num(n)
      sex = founder ? i : pick(1, 2)
      if (odd && rnd(15) == 0) sex = num(3)
      c5 = founder && n > nf ? nf + 1 : 0
      c6 = i < n && !founder ? i + 1 : 0
      c7 = c6
      if (rnd(8) == 0) { c5 = num(n); c6 = num(n); c7 = num(n) }
      aff = pick(0, 2)
      if (!founder && rnd(2) == 0) aff = 2
      if (aff == 2 && !founder && naff >= 10) aff = 1
      if (aff == 2 && fa != 0) naff++
      if (odd && rnd(15) == 0) aff = num(3)
      prob = rnd(10) == 0 ? 1 : 0
      line = pedno " " id " " fa " " mo " " c5 " " c6 " " c7 " " sex " " prob " " aff
      for (m = 1; m <= nmark; m++) {
        a = rnd(5) == 0 ? 0 : pick(1, rnd(10) == 0 ? 127 : 8)
        b = rnd(5) == 0 ? 0 : pick(1, rnd(10) == 0 ? 127 : 8)
        if (untyped) {
          if (founder) {
            a = rnd(8) == 0 ? pick(1, na[m]) : 0
            b = a == 0 ? 0 : pick(1, na[m])
          } else if (atrandom) {
            a = pick(1, na[m]); b = pick(1, na[m])
          } else {
            a = hidden[m, rnd(2)]; b = hidden[m, 2 + rnd(2)]
          }
          if (rnd(12) == 0) a = 0
          if (rnd(12) == 0) b = 0
        }
        if (odd && rnd(60) == 0) a = num(120)
        line = line (rnd(40) == 0 ? "\n" : " ") a " " b
      }
      if (rnd(30) == 0) line = line " 7"
      if (rnd(30) == 0) line = line "  Ped: " pedno
      print line > pedin
    }
  }
  close(pedin)
  print nmark > answers
  for (k = 1; k <= nmark + 2; k++) print (rnd(20) == 0 ? pick(1, nmark + 2) : k) > answers
  for (k = 1; k <= 2 * (nmark + 1); k++) print (rnd(20) == 0 ? 0.7 : 0.01 * pick(1, 50)) > answers
  close(answers)
}
