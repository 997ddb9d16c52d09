# A plain restatement of the sib-pair expansion, written apart from the
# tool, from which the expected pedfile.dat of a larger end-to-end case is
# derived:
#
#   awk -v nmark=N -f refexpand.awk pedin.dat > pedfile.dat
#
# Records are 2*nmark+10 integers, read as a stream of numbers whatever
# the line breaks (the rest of a record's last line is ignored); a pedigree
# ends where column 1 changes. The affected non-founders of a pedigree
# (column 10 is 2, column 3 is not 0) are paired in input order, each pair
# once; every pair gives sixteen copies of the pedigree, numbered on from 1
# across the file. In copy k, with k-1 = 8a+4b+2c+d, the second sib of the
# pair carries 2-b 4-a at the first dummy locus and 2-d 4-c at the second.
# A number that fills its field or more stands one blank apart from the
# number before it.

function flush(   n1, n2, k, n, a, b, c, d) {
  if (nmem == 0) return
  for (n1 = 1; n1 < naff; n1++)
    for (n2 = n1 + 1; n2 <= naff; n2++)
      for (k = 1; k <= 16; k++) {
        pn++
        a = int((k - 1) / 8) % 2; b = int((k - 1) / 4) % 2
        c = int((k - 1) / 2) % 2; d = (k - 1) % 2
        for (n = 1; n <= nmem; n++) member(n, aff[n1], aff[n2], 2 - b, 4 - a, 2 - d, 4 - c)
      }
  nmem = 0; naff = 0
}

# A field of width w after a number: right-justified, and a number that
# fills it or more has one blank in front, so that no two numbers touch.
function f(v, w,   s) { s = sprintf("%d", v); return length(s) >= w ? " " s : sprintf("%" w "s", s) }

function set(a1, a2, b1, b2) { return f(a1, 4) f(a2, 3) f(b1, 4) f(b2, 3) }

function member(n, first, second, g1, g2, g3, g4,   line, col, m, id, fa, sx) {
  id = rec[n, 2]; fa = rec[n, 3]; sx = rec[n, 8]
  line = sprintf("%8d", pn)
  for (col = 2; col <= 9; col++) line = line f(rec[n, col], 3)
  for (m = 1; m <= nmark; m++) line = line f(rec[n, 9 + 2 * m], 4) f(rec[n, 10 + 2 * m], 3)
  if (fa == 0 && sx == 1) line = line set(1, 2, 1, 2)
  if (fa == 0 && sx == 2) line = line set(3, 4, 3, 4)
  if (id == first) line = line set(1, 3, 1, 3)
  if (id == second) line = line set(g1, g2, g3, g4)
  if (fa != 0 && id != first && id != second) line = line set(0, 0, 0, 0)
  printf "%s  Original ped no. %6d\n", line, pedno
}

BEGIN { ncol = 2 * nmark + 10; got = 0; started = 0 }

{
  for (i = 1; i <= NF && got < ncol; i++) tmp[++got] = $i + 0
  if (got < ncol) next
  got = 0
  if (!started || tmp[1] != pedno) { flush(); pedno = tmp[1]; started = 1 }
  nmem++
  for (col = 2; col <= ncol; col++) rec[nmem, col] = tmp[col]
  if (tmp[10] == 2 && tmp[3] != 0) aff[++naff] = tmp[2]
}

END { flush() }
