#!/usr/bin/env bash
# Runs the tool on an example folder (its pedin.dat and answers.txt) in a
# fresh directory and compares the pedfile.dat it writes with the one that
# refexpand.awk derives from the same pedin.dat, and pedcount.dat with the
# number of copies there divided by 16.
#
#   refcheck.sh TOOL EXAMPLEDIR
set -u
tool=$1
dir=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cp "$dir/pedin.dat" "$work/"
nmark=$(awk 'NF { print $1; exit }' "$dir/answers.txt")
(cd "$work" && "$tool" < "$dir/answers.txt" > /dev/null) || { echo "the run failed" >&2; exit 1; }

awk -v nmark="$nmark" -f "$here/refexpand.awk" "$dir/pedin.dat" > "$work/want"
if ! cmp -s "$work/want" "$work/pedfile.dat"; then
  echo "pedfile.dat differs from the derived one:" >&2
  diff "$work/want" "$work/pedfile.dat" | head -20 >&2
  exit 1
fi
copies=$(awk 'END { print $1 + 0 }' "$work/want")
want=$(printf 'pedcount = %10d' $((copies / 16)))
got=$(cat "$work/pedcount.dat")
[ "$got" = "$want" ] || { echo "pedcount.dat holds \"$got\", expected \"$want\"" >&2; exit 1; }
[ "$(wc -c < "$work/pedcount.dat")" = 22 ] || { echo "pedcount.dat is not 22 bytes" >&2; exit 1; }
exit 0
