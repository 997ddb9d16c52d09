# Writes the tables of likelihoods that the linkage program leaves in each
# run of a split, for the benchmarks of --collect: reads DIR/runs.tsv (a
# header, then run, first_copy, last_copy, ...) and writes
# DIR/RUN/outfile.dat for every run, EVALS evaluations of its copies
# (default 1), laid out as linkmap lays them out. The values are made up,
# the same on every machine.
#
#   awk -v dir=DIR [-v evals=EVALS] -f bench/tables.awk DIR/runs.tsv
function rule() { print "-----------------------------------" > out }
BEGIN { if (evals == "") evals = 1 }
NR == 1 { next }
{
  out = dir "/" $1 "/outfile.dat"
  for (e = 1; e <= evals; e++) {
    rule(); rule()
    print "MALE THETAS    0.100 0.200 0.050" > out
    print "FEMALE THETAS  0.150 0.250 0.100" > out
    rule()
    print "PEDIGREE |  LN LIKE  | LOG 10 LIKE" > out
    rule()
    ln = 0
    for (c = $2; c <= $3; c++) {
      v = -20 - (c * 7919 % 1000) / 100
      ln += v
      printf "%9d %12.6f %12.6f\n", c, v, v / log(10) > out
    }
    rule()
    printf "TOTALS     %11.6f %11.6f\n", ln, ln / log(10) > out
    printf "-2 LN(LIKE) = %12.5e\n", -2 * ln > out
  }
  close(out)
}
