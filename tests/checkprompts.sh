#!/usr/bin/env bash
# The prompts of a run come when the run has read what it needs, whether
# it warns or not: each piece of the answers is sent only once the prompt
# it answers has been read from standard output, so a run that waits for
# more input than it asked for stops with a timeout of 10 s. The console,
# the files and the status must then be those of the same run with -q.
#
#   checkprompts.sh TOOL STUDYDIR
#
# STUDYDIR holds pedin.dat with 3 markers (examples/study).
set -u
tool=$(realpath "$1")
study=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0

# Reads the tool's standard output until it ends in "$1", for at most 10 s;
# what it read goes to the transcript.
expect() {
  local want=$1 seen= c
  local deadline=$((SECONDS + 10))
  while [[ $seen != *"$want" ]]; do
    if ((SECONDS >= deadline)) || ! IFS= read -r -t 10 -N 1 c <&"${TOOL[0]}"; then
      printf '%s\n' "$run: no \"$want\" within 10 s; it showed:" "$seen" >&2
      return 1
    fi
    seen+=$c
  done
  printf '%s' "$seen" >> "$dir/console"
}

# One run in $dir with arguments "$@": the answers in pieces, each after
# its prompt; the order line's end comes only with the first fraction.
dialogue() {
  rm -rf "$dir" && mkdir "$dir" && cp "$study/pedin.dat" "$dir/" && : > "$dir/console"
  cd "$dir" || return 1
  coproc TOOL { exec "$tool" "$@" 2> "$dir/stderr"; }
  local pid=$TOOL_PID ok=0
  exec {in}>&"${TOOL[1]}"
  expect "Enter number of markers to be read in : " && printf '3\n' >&$in &&
    expect "Enter the order of the markers and susceptibility genes : " &&
    printf '1 4 2 3 5%s' "$orderend" >&$in &&
    expect "1 = 4 - 2 - 3 - 5   " && printf '\n0.05\n' >&$in &&
    expect "1 - 4 = 2 - 3 - 5   " && printf '0.10\n' >&$in &&
    expect "1 - 4 - 2 = 3 - 5   " && printf '0.08\n' >&$in &&
    expect "1 - 4 - 2 - 3 = 5   " && printf '0.20\n' >&$in &&
    expect "1 = 4 - 2 - 3 - 5   " && printf '0.07\n0.14\n0.11\n0.28\n' >&$in || ok=1
  exec {in}>&-
  if [ "$ok" = 0 ]; then
    cat <&"${TOOL[0]}" >> "$dir/console"
    wait "$pid"
    echo "status $?" >> "$dir/console"
  else
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  fi
  cd "$work" || return 1
  return $ok
}

for orderend in ' ' $'\r' $'\t'; do
  name=$(printf '%q' "$orderend")
  run="quiet, order ending in $name" dir=$work/quiet
  dialogue -q || { fail=1; continue; }
  run="warned, order ending in $name" dir=$work/warned
  dialogue || { fail=1; continue; }
  for f in console pedfile.dat datafile.dat pedcount.dat; do
    cmp -s "$work/quiet/$f" "$work/warned/$f" || { echo "$run: $f differs from that of -q" >&2; fail=1; }
  done
  [ -s "$work/warned/stderr" ] && { echo "$run: warnings where there are none:" >&2; cat "$work/warned/stderr" >&2; fail=1; }
done
exit $fail
