#!/usr/bin/env bash
# The pre-link layout end to end: an example's pedin.dat without columns
# 5, 6, 7 and 9 (pedigree, individual, father, mother, sex, affection,
# alleles), filled by `sibexpand --fill-links --pre`, must be accepted by
# the linkage programs downstream as the example itself is, with 0 in
# every proband column:
#
#   checkprelink.sh TOOL EXAMPLEDIR
#
# Exit status: 0 accepted, 1 not, 77 when fastlink is not installed.
set -u
[ $# -eq 2 ] || { echo "usage: checkprelink.sh TOOL EXAMPLEDIR" >&2; exit 2; }
tool=$(realpath "$1")
dir=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/pre" "$work/filled"
awk '{ out = $1; for (i = 2; i <= NF; i++) if (i < 5 || i == 8 || i >= 10) out = out " " $i; print out }' \
  "$dir/pedin.dat" > "$work/pre/pedin.dat"
(cd "$work/pre" && "$tool" --fill-links --pre > "$work/filled/pedin.dat") || { echo "--fill-links --pre failed" >&2; exit 1; }
awk '$9 != 0 { bad = 1 } END { exit bad }' "$work/filled/pedin.dat" || { echo "a proband column is not 0" >&2; exit 1; }
cp "$dir/answers.txt" "$work/filled/"
bash "$(dirname "$0")/checkdownstream.sh" "$tool" "$work/filled"
