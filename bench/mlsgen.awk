# Writes the split and collect of a study of PAIRS pairs of full sibs, as
# --mls reads them, into the directory DIR (which must exist): runs.tsv of
# 9 pairs a run, each run's datafile.dat (one marker, the genes at 0.1 and
# 0.15 of each other) and outfile.dat head, pairs.tsv, and
# likelihoods.tsv, 16 rows a pair, the ln-likelihoods drawn at random, one
# copy in 50 impossible.
#
#   awk -v DIR=d -v PAIRS=100000 -f bench/mlsgen.awk
BEGIN {
  srand(34)
  datafile = "3 0  0  4\n0 0.0 0.0 0\n  1  2  3\n\n3  4 # marker no: 1\n" \
             " 0.25000 0.25000 0.25000 0.25000\n\n3 4 # first susceptibility gene\n" \
             "0.25 0.25 0.25 0.25\n\n3 4 # second susceptibility gene\n0.25 0.25 0.25 0.25\n\n" \
             "2 0\n  0.20000  0.10000\n  0.20000  0.15000\n1   0.20000 1"
  runs = int((PAIRS + 8) / 9)
  print "run\tfirst_copy\tlast_copy\tpairs\tpedigrees\tpersons" > (DIR "/runs.tsv")
  for (r = 1; r <= runs; r++) {
    name = sprintf("run%03d", r)
    first = (r - 1) * 9 + 1; last = r * 9 < PAIRS ? r * 9 : PAIRS
    printf "%s\t%d\t%d\t%d\t%d\t%d\n", name, 16 * (first - 1) + 1, 16 * last, last - first + 1,
           16 * (last - first + 1), 64 * (last - first + 1) >> (DIR "/runs.tsv")
    system("mkdir -p " DIR "/" name)
    print datafile > (DIR "/" name "/datafile.dat")
    close(DIR "/" name "/datafile.dat")
  }
  print "MALE THETAS    0.200 0.100\nFEMALE THETAS  0.200 0.150" > (DIR "/run001/outfile.dat")
  split("0 0 0 0 1 1 1 1 1 1 1 1 2 2 2 2", i1, " ")
  split("0 1 1 2 0 1 1 2 0 1 1 2 0 1 1 2", i2, " ")
  pairs = DIR "/pairs.tsv"; table = DIR "/likelihoods.tsv"
  print "pair\tpedigree\tfirst_sib\tsecond_sib\tfather\tmother\tparents_founders" > pairs
  print "copy\trun\tpair\tpedigree\tfirst_sib\tsecond_sib\tconfiguration\tibd_gene1\tibd_gene2\tevaluation\tln_like\tlog10_like" > table
  copy = 0
  pm = 0.1 * 0.1 + 0.9 * 0.9; pf = 0.15 * 0.15 + 0.85 * 0.85
  for (q = 1; q <= PAIRS; q++) {
    ped = 1000 + int((q - 1) / 3); s1 = 3 + (q - 1) % 3; s2 = s1 + 1
    printf "%d\t%d\t%d\t%d\t1\t2\t1\n", q, ped, s1, s2 >> pairs
    run = sprintf("run%03d", int((q - 1) / 9) + 1)
    base = -20 - 10 * rand()
    for (k = 1; k <= 16; k++) {
      # The prior of the copy under the map, its markers' likelihood about
      # as large in every copy, a little more where the sibs share more.
      a = int((k - 1) / 8) % 2; b = int((k - 1) / 4) % 2; c = int((k - 1) / 2) % 2; d = (k - 1) % 2
      prior = (b == d ? pm / 2 : (1 - pm) / 2) * (a == c ? pf / 2 : (1 - pf) / 2)
      ln = rand() < 0.02 ? -1e20 : base + log(prior) + 0.5 * rand() + (i1[k] + i2[k]) * 0.1 * rand()
      printf "%d\t%s\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t1\t%.6f\t%.6f\n", ++copy, run, q, ped, s1, s2, k,
             i1[k], i2[k], ln, ln / log(10) >> table
    }
  }
}
