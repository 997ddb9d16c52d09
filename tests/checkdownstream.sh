#!/usr/bin/env bash
# Runs the tool on an example folder (its pedin.dat and answers.txt) in a
# fresh directory and hands what it wrote to a real linkage program,
# fastlink's `unknown` and `linkmap`, which must accept every copy:
#
#   checkdownstream.sh TOOL EXAMPLEDIR
#
# TOOL is a path, or a name looked up in PATH; EXAMPLEDIR holds pedin.dat
# and answers.txt.
#
# The Debian build of fastlink holds at most 150 pedigrees and 1000 persons
# in one run and 25 alleles per locus (and was seen to crash with 5
# markers), so pedfile.dat is handed over in
# chunks of whole pairs (16 consecutive copies) that fit, each chunk in a
# directory of its own with datafile.dat beside it. A chunk is accepted
# when no line of unknown's output holds "Incompatibility" or "ERROR",
# linkmap exits 0, and outfile.dat gives every copy of the chunk a finite
# ln-likelihood above -1e10 (linkmap writes -1e20 for a copy whose
# genotypes cannot be inherited). Up to four chunks are checked at once.
#
# Exit status: 0 accepted, 1 not (each failing copy is named with the
# pedigree it came from), 77 when unknown or linkmap is not installed.
set -u
[ $# -eq 2 ] || { echo "usage: checkdownstream.sh TOOL EXAMPLEDIR" >&2; exit 2; }
case $1 in
  */*) tool=$(realpath "$1") ;;
  *) tool=$(command -v "$1") || { echo "$1: not found" >&2; exit 2; } ;;
esac
dir=$(realpath "$2")
for prog in unknown linkmap; do
  command -v "$prog" > /dev/null || { echo "$prog is not installed (Debian package fastlink): skipped"; exit 77; }
done
maxped=150
maxind=1000
maxalleles=25

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$dir/pedin.dat" "$work/"
(cd "$work" && "$tool" < "$dir/answers.txt" > /dev/null) || { echo "the run failed" >&2; exit 1; }

# The first field of datafile.dat is the number of loci, the markers and
# the two genes; the Debian build was seen to crash with 5 markers.
nloci=$(awk 'NR == 1 { print $1 + 0 }' "$work/datafile.dat")
[ "$nloci" -le 6 ] || { echo "$((nloci - 2)) markers: the linkage program was seen to crash with 5; keep an example to 4" >&2; exit 1; }
# The marker lines of datafile.dat: "3 NN # marker no: M".
too_many=$(awk -v max=$maxalleles '/# marker no:/ && $2 > max { printf "marker %s has %s alleles; ", $NF, $2 }' "$work/datafile.dat")
[ -z "$too_many" ] || { echo "${too_many}the linkage program holds $maxalleles per locus" >&2; exit 1; }

# Split pedfile.dat: the copies of pair q are 16(q-1)+1 to 16q; buf holds
# the lines of the pair being read. chunks.txt gets one line per chunk:
# its directory name and its first and last copy.
awk -v work="$work" -v maxped=$maxped -v maxind=$maxind '
function close_pair() {
  if (!held) return
  if (nchunk == 0 || peds + 16 > maxped || persons + plines > maxind) {
    if (nchunk > 0) { close(file); print name, first, last > (work "/chunks.txt") }
    nchunk++; name = sprintf("chunk%03d", nchunk); file = work "/" name "/pedfile.dat"
    system("mkdir \"" work "/" name "\"")
    peds = 0; persons = 0; first = pfirst
  }
  printf "%s", buf > file
  peds += 16; persons += plines; last = plast
  buf = ""; plines = 0; held = 0
}
{
  q = int(($1 - 1) / 16)
  if (held && q != pair) close_pair()
  if (!held) { pair = q; pfirst = $1; held = 1 }
  buf = buf $0 "\n"; plines++; plast = $1
}
END {
  close_pair()
  if (nchunk > 0) { close(file); print name, first, last > (work "/chunks.txt") }
}' "$work/pedfile.dat"
[ -s "$work/chunks.txt" ] || { echo "pedfile.dat holds no copy: nothing to hand over" >&2; exit 1; }

# Checks the chunk in directory $1 (copies $2 to $3); the findings go to
# its file "report", and it returns 1 when there is one.
checkchunk() {
  local status
  cd "$work/$1" || return 1
  cp "$work/datafile.dat" .
  exec > report 2>&1
  # unknown stops at each fault with "Press <Enter> to continue": the
  # empty input lets it run on, so that every fault is listed.
  unknown < /dev/null > unknown.out 2>&1
  if grep -q -E 'Incompatibility|ERROR' unknown.out; then
    echo "copies $2 to $3: unknown reports (with the number of lines):"
    grep -E 'Incompatibility|ERROR' unknown.out | sed 's/.*UNKNOWN//' | sort | uniq -c | head -10
  fi
  linkmap < /dev/null > linkmap.out 2>&1
  status=$?
  if [ $status -ne 0 ]; then
    echo "copies $2 to $3: linkmap exits with status $status:"
    tail -5 linkmap.out
    echo
    return 1
  fi
  # outfile.dat: after "PEDIGREE |  LN LIKE  | LOG 10 LIKE" and a rule, one
  # line per copy (its number, ln and log10 likelihood), up to a rule.
  awk -v first="$2" -v last="$3" '
  FILENAME == "pedfile.dat" { ped[$1] = $NF; next }
  /^PEDIGREE \|/ { table = 1; getline; next }
  table && /^---/ { table = 0; next }
  table {
    seen[$1] = 1
    if ($2 !~ /^-?[0-9]+(\.[0-9]*)?([eE][-+]?[0-9]+)?$/ || $2 + 0 <= -1e10) {
      printf "copy %d (pedigree %s): ln-likelihood %s\n", $1, ped[$1], $2; bad = 1
    }
  }
  END {
    for (c = first; c <= last; c++)
      if (!(c in seen)) { printf "copy %d (pedigree %s): no likelihood in outfile.dat\n", c, ped[c]; bad = 1 }
    exit bad
  }' pedfile.dat outfile.dat || return 1
  ! grep -q -E 'Incompatibility|ERROR' unknown.out
}

# The chunks run side by side, four at a time (linkmap takes some 400 MB
# for the study's); their reports are shown in file order.
copies=0
nchunks=0
while read -r name first last; do
  while [ "$(jobs -rp | wc -l)" -ge 4 ]; do wait -n; done
  { checkchunk "$name" "$first" "$last"; echo $? > "$work/$name/status"; } < /dev/null &
  nchunks=$((nchunks + 1))
  copies=$((copies + last - first + 1))
done < "$work/chunks.txt"
wait
fail=0
while read -r name first last; do
  cat "$work/$name/report" >&2
  [ "$(cat "$work/$name/status")" = 0 ] || fail=1
done < "$work/chunks.txt"

if [ $fail -ne 0 ]; then
  echo "$(basename "$dir"): the linkage program does not accept every copy" >&2
  exit 1
fi
echo "$(basename "$dir"): $copies copies in $nchunks chunks, all accepted by unknown and linkmap"
exit 0
