#!/usr/bin/env bash
# Checks that a pedigree file carries consistent pedigree links, as the
# linkage programs downstream of sibexpand expect them:
#
#   checklinks.sh PEDIN
#
# One record per line. Within each pedigree: individual numbers are
# distinct; a person has both parents or neither, and both are members,
# the father of sex 1 and the mother of sex 2; column 5 names the first
# child of the person in file order (0 if none); columns 6 and 7 name the
# next child, in file order, of the same father and of the same mother
# (0 if none); column 9 is 1 for exactly one person (the proband) and 0
# for the others; column 10 is 0, 1 or 2. The expected links are worked
# out from columns 3 and 4 alone and compared with columns 5 to 7.
set -u
[ $# -eq 1 ] || { echo "usage: checklinks.sh PEDIN" >&2; exit 2; }
awk '
function problem(at, msg) { printf "%s:%d: %s\n", FILENAME, at, msg; bad = 1 }
function check(   i, j, id, fa, mo, want5, want6, want7, probands) {
  if (n == 0) return
  probands = 0
  for (i = 1; i <= n; i++) {
    id = c2[i]; fa = c3[i]; mo = c4[i]
    if ((fa == 0) != (mo == 0)) { problem(ln[i], "person " id " has one parent only") }
    if (fa != 0 && !((ped, fa) in row)) { problem(ln[i], "father " fa " of " id " is not in pedigree " ped) }
    if (mo != 0 && !((ped, mo) in row)) { problem(ln[i], "mother " mo " of " id " is not in pedigree " ped) }
    if (fa != 0 && ((ped, fa) in row) && c8[row[ped, fa]] != 1) { problem(ln[i], "father " fa " of " id " is not of sex 1") }
    if (mo != 0 && ((ped, mo) in row) && c8[row[ped, mo]] != 2) { problem(ln[i], "mother " mo " of " id " is not of sex 2") }
    want5 = 0
    for (j = 1; j <= n && want5 == 0; j++) if (c3[j] == id || c4[j] == id) want5 = c2[j]
    want6 = 0; want7 = 0
    if (fa != 0) for (j = i + 1; j <= n && want6 == 0; j++) if (c3[j] == fa) want6 = c2[j]
    if (mo != 0) for (j = i + 1; j <= n && want7 == 0; j++) if (c4[j] == mo) want7 = c2[j]
    if (c5[i] != want5) problem(ln[i], "person " id ": first offspring is " c5[i] ", should be " want5)
    if (c6[i] != want6) problem(ln[i], "person " id ": next paternal sib is " c6[i] ", should be " want6)
    if (c7[i] != want7) problem(ln[i], "person " id ": next maternal sib is " c7[i] ", should be " want7)
    if (c9[i] != 0 && c9[i] != 1) problem(ln[i], "person " id ": proband column is " c9[i])
    if (c10[i] != 0 && c10[i] != 1 && c10[i] != 2) problem(ln[i], "person " id ": affection status is " c10[i])
    probands += c9[i] == 1
  }
  if (probands != 1) { problem(ln[1], "pedigree " ped " has " probands " probands") }
  n = 0
}
NF == 0 { next }
{
  if (NF < 10) { problem(FNR, "fewer than 10 columns"); next }
  if (n > 0 && $1 != ped) check()
  if (n == 0 && ($1 in seen)) problem(FNR, "pedigree " $1 " comes back after another pedigree")
  ped = $1; seen[ped] = 1
  if ((ped, $2) in row) problem(FNR, "individual " $2 " occurs twice in pedigree " ped)
  n++; row[ped, $2] = n; ln[n] = FNR
  c2[n] = $2; c3[n] = $3; c4[n] = $4; c5[n] = $5; c6[n] = $6; c7[n] = $7
  c8[n] = $8; c9[n] = $9; c10[n] = $10
}
END { check(); exit bad }
' "$1"
