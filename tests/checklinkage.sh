#!/usr/bin/env bash
# What the warnings say the linkage programs do, against what Debian's
# `unknown` and `linkmap` do: for each case of tests/linkage/cases, a
# study of three pedigrees, the case's fixture as pedigree 2 between two
# clean nuclear families, is run through the tool, and its pedfile.dat and
# datafile.dat through unknown and then linkmap as a run of --split does
# (each with its input from /dev/null, linkmap only where unknown
# succeeds). It asserts what the programs do (exit status or signal,
# their words, the ln-likelihoods of pedigree 2's copies and of the
# others'), that the findings of pedigree 2 from `sibexpand --check
# --tsv` are of the kinds the case names, and that each of them that says
# anything of the programs says what the case's claim says, and what they
# were seen to do: a program that stops or crashes leaves no likelihood
# for any pedigree of the run.
#
#   checklinkage.sh TOOL CASESDIR
#
# Exit status: 0 when every case holds, 1 when not (each fault named),
# 77 when unknown or linkmap is not installed.
set -u
[ $# -eq 2 ] || { echo "usage: checklinkage.sh TOOL CASESDIR" >&2; exit 2; }
tool=$(realpath "$1")
cases=$(realpath "$2")
for prog in unknown linkmap; do
  command -v "$prog" > /dev/null || { echo "$prog is not installed (Debian package fastlink): skipped"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[ -n "${KEEP:-}" ] && trap - EXIT && echo "$work"

# The clean families around pedigree 2: founders 1 and 2, affected
# children 3 and 4, one marker.
family() {
  printf '%s 1 0 0 3 0 0 1 0 1 1 2\n%s 2 0 0 3 0 0 2 0 1 3 4\n' "$1" "$1"
  printf '%s 3 1 2 0 4 4 1 0 2 1 3\n%s 4 1 2 0 0 0 2 0 2 2 4\n' "$1" "$1"
}

# What a finding's text says the programs do (as the warnings end):
# fails, misread, computes or -1e20; nothing for a finding that says none.
claimof() {
  case $1 in
    *": the whole run of the linkage programs that holds it fails" | \
    *"another finding of the pedigree makes the whole run that holds it fail") echo fails ;;
    *"or misreads the pedigree" | *"means nothing") echo misread ;;
    *"computes them as though"* | *"computes the rest as though"*) echo computes ;;
    *-1e20*) echo -1e20 ;;
  esac
}

fail=0
bad() { echo "$name: $*" >&2; fail=1; }
while IFS=$'\t' read -r name kinds unknownwant words linkmapwant copieswant claim; do
  case $name in '#'* | case | '') continue ;; esac
  dir=$work/$name
  mkdir "$dir"
  { family 1; cat "$cases/$name.dat"; family 3; } > "$dir/pedin.dat"

  # The findings of pedigree 2: kind and text.
  (cd "$dir" && "$tool" --check --tsv --markers 1 > check.tsv 2> check.err)
  awk -F'\t' 'NR > 1 && $3 == 2 { print $2 "\t" $6 }' "$dir/check.tsv" > "$dir/findings"
  got=$(cut -f1 "$dir/findings" | awk '!seen[$0]++' | tr '\n' ' ')
  got=${got% }
  # In the order of the kinds, as the case lists them.
  order="Layout Pedigrees Individuals Parents Sexes Links Genotypes Alleles Pairs Answers Loops"
  sorted=""
  for k in $order; do [[ " $got " == *" $k "* ]] && sorted="$sorted $k"; done
  [ "${sorted# }" = "$kinds" ] || bad "findings of kinds \"${sorted# }\", not \"$kinds\""
  if awk -F'\t' 'NR > 1 && $3 != 2' "$dir/check.tsv" | grep -q .; then
    bad "a finding of another pedigree: $(awk -F'\t' 'NR > 1 && $3 != 2' "$dir/check.tsv" | head -1)"
  fi
  while IFS=$'\t' read -r kind text; do
    c=$(claimof "$text")
    [ -z "$c" ] || [ "$c" = "$claim" ] || bad "$kind finding says $c, not $claim: $text"
  done < "$dir/findings"
  grep -q . "$dir/findings" && [ -n "$(while IFS=$'\t' read -r _ t; do claimof "$t"; done < "$dir/findings")" ] ||
    bad "no finding of pedigree 2 says what the programs do"

  # A run, then the programs.
  printf '1\n1 2 3\n0.1\n0.1\n0.1\n0.1\n' > "$dir/answers"
  (cd "$dir" && "$tool" -q < answers > /dev/null) || { bad "the run failed"; continue; }
  mkdir "$dir/run"
  cp "$dir/pedfile.dat" "$dir/datafile.dat" "$dir/run/"
  status() {  # the exit status of a finished command, or crash for a signal
    if [ "$1" -gt 128 ] && [ "$1" -ne 124 ]; then echo crash; else echo "$1"; fi
  }
  # (The shell's word on a crash goes to /dev/null: the status says it.)
  (cd "$dir/run" && timeout 120 unknown < /dev/null > unknown.out 2>&1) 2> /dev/null
  u=$(status $?)
  [ "$u" = "$unknownwant" ] || bad "unknown: exit status $u, not $unknownwant"
  if [ "$words" != - ]; then
    grep -qF -- "$words" "$dir/run/unknown.out" || bad "unknown.out lacks \"$words\""
    if [ "$u" != 0 ]; then
      grep -qF -- "(\"$words\")" "$dir/findings" || bad "no finding quotes \"$words\""
    fi
  fi
  l=-
  if [ "$u" = 0 ]; then
    (cd "$dir/run" && timeout 120 linkmap < /dev/null > linkmap.out 2>&1) 2> /dev/null
    l=$(status $?)
  fi
  [ "$l" = "$linkmapwant" ] || bad "linkmap: exit status $l, not $linkmapwant"
  # copy<TAB>ln-likelihood, from the rows under linkmap's table head.
  if [ "$l" = 0 ]; then
    awk '/^PEDIGREE/ { on = 1; next } on && /^---/ { if (seen) exit; next } on && NF == 3 { seen = 1; print $1 "\t" $2 }' \
      "$dir/run/outfile.dat" > "$dir/likelihoods"
  else
    : > "$dir/likelihoods"
  fi
  rows=$(wc -l < "$dir/likelihoods")
  if [ "$copieswant" = - ]; then
    [ "$rows" = 0 ] || bad "$rows ln-likelihoods, where the run should have given none"
  else
    [ "$rows" = 48 ] || bad "$rows ln-likelihoods, not 48"
    # The copies that pedigree 2's Pairs finding says cannot be inherited,
    # one a line: from "copy 23 cannot", "none of its copies 17 to 32",
    # or "these cannot be inherited: 17-21, 23 and 25-29;".
    awk -F'\t' '$1 == "Pairs" {
      t = $2
      if (match(t, /none of its copies [0-9]+ to [0-9]+/)) {
        split(substr(t, RSTART + 19, RLENGTH - 19), r, " to "); for (c = r[1]; c <= r[2]; c++) print c
      } else if (match(t, /copy [0-9]+ cannot/)) {
        print substr(t, RSTART + 5, RLENGTH - 12) + 0
      } else if (match(t, /these cannot be inherited: [^;]*/)) {
        list = substr(t, RSTART + 27, RLENGTH - 27); gsub(/ and /, ", ", list)
        n = split(list, items, ", ")
        for (k = 1; k <= n; k++) { m = split(items[k], r, "-"); for (c = r[1]; c <= r[m]; c++) print c }
      }
    }' "$dir/findings" > "$dir/named"
    # The other pedigrees' copies are computed; pedigree 2's as the case says.
    awk -F'\t' -v want="$copieswant" -v namedfile="$dir/named" '
      BEGIN { while ((getline c < namedfile) > 0) named[c + 0] = 1 }
      { v = $2 + 0; mine = $1 >= 17 && $1 <= 32 }
      !mine && v <= -1e10 { print "copy " $1 " of a clean pedigree: " $2; bad = 1 }
      mine && want == "-1e20" && v > -1e19 { print "copy " $1 ": " $2 ", not -1e20"; bad = 1 }
      mine && want == "values" && v <= -1e10 { print "copy " $1 ": " $2 ", not a value"; bad = 1 }
      mine && want == "named" && ($1 in named) && v > -1e19 { print "copy " $1 ": " $2 ", not -1e20"; bad = 1 }
      mine && want == "named" && !($1 in named) && v <= -1e10 { print "copy " $1 ": " $2 ", not a value"; bad = 1 }
      END { exit bad }' "$dir/likelihoods" >&2 || bad "ln-likelihoods not as the case says"
  fi

  # The claim agrees with what was seen: the whole run fails where a
  # program stops or crashes; misread, where linkmap crashes or computes.
  failed=$([ "$u" != 0 ] || [ "$l" = crash ] && echo yes || echo no)
  case $claim in
    fails) [ "$failed" = yes ] || bad "the claim is that the run fails, but it did not" ;;
    misread) [ "$failed" = no ] && [ "$copieswant" != values ] && bad "the claim is a crash or a misreading" ;;
    *) ;;
    -1e20) [ "$copieswant" = -1e20 ] || bad "the claim is -1e20 for the copies, but they were not" ;;
    computes) [ "$copieswant" = values ] || [ "$copieswant" = named ] ||
      bad "the claim is that the copies are computed, but they were not" ;;
  esac
  [ "$claim" = misread ] || [ "$claim" = fails ] || [ "$failed" = no ] || bad "the run failed, which no finding says"
  echo "$name: unknown $u, linkmap $l, copies of pedigree 2: $copieswant; the findings ($kinds) say $claim"
done < "$cases/cases"
exit $fail
