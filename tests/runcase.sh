#!/usr/bin/env bash
# Runs one end-to-end case: the tool in a fresh directory, then a byte
# comparison of everything it showed and left.
#
#   runcase.sh TOOL CASEDIR
#
# A case folder may hold:
#   fixture        the name of a folder of tests/fixtures whose pedin.dat,
#                  setup, answers and args the case uses where it has none
#                  of its own
#   pedin.dat      copied into the run directory (absent: no pedin.dat)
#   answers        the console input (absent: empty input)
#   args           arguments, one per line
#   setup          bash run in the run directory first (existing files, links)
#   limits         bash sourced in the tool's own shell (ulimit)
#   stdout-to      a path that standard output goes to instead of being
#                  kept (/dev/full, say), or "closed" to start the tool with
#                  it closed, or "broken-pipe" for a pipe whose reader has
#                  closed before the tool starts, or "pipe-read-once" for a
#                  pipe whose reader takes the first write (the first
#                  prompt) and closes, the answers being sent through a pipe
#                  only after that; expected/stdout is then not used
#   stderr-to      the same for standard error
#   stdin-from     a path that standard input comes from instead of
#                  answers, or "closed"
#   expected/      status (default 0); stdout and stderr, compared whole;
#                  stdout.grep and stderr.grep, lines that must stand in them;
#                  any other file, compared with the file of that name left
#                  in the run directory; absent, names that must not exist.
#                  A fixture's expected/ holds the files that its cases
#                  share: each stands for the case's own where the case has
#                  none and does not name it absent
set -u
tool=$(realpath "$1")
case=$(realpath "$2")
work=$(mktemp -d)
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
exp=$case/expected
fail=0
say() { printf '%s\n' "$*" >&2; fail=1; }

# The case's own file NAME, or else its fixture's; nothing if neither has one.
own() {
  if [ -f "$case/$1" ]; then
    echo "$case/$1"
  elif [ -f "$case/fixture" ]; then
    local f
    f=$(dirname "$0")/fixtures/$(cat "$case/fixture")/$1
    [ -f "$f" ] && realpath "$f"
  fi
}

pedin=$(own pedin.dat)
[ -n "$pedin" ] && cp "$pedin" "$work/"
setup=$(own setup)
if [ -n "$setup" ]; then
  (cd "$work" && CASE="$case" bash "$setup") || { echo "setup failed" >&2; exit 1; }
fi
args=()
argfile=$(own args)
[ -n "$argfile" ] && mapfile -t args < "$argfile"
input=/dev/null
answers=$(own answers)
[ -n "$answers" ] && input=$answers
[ -f "$case/stdin-from" ] && input=$(cat "$case/stdin-from")
stdout=$work/.stdout
stderr=$work/.stderr
[ -f "$case/stdout-to" ] && stdout=$(cat "$case/stdout-to")
[ -f "$case/stderr-to" ] && stderr=$(cat "$case/stderr-to")

# The pipes of broken-pipe and pipe-read-once are named ones, in a folder
# of their own, so that each end is opened on its own.
pipes=$(mktemp -d)
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work" "$pipes"' EXIT
mkfifo "$pipes/out" "$pipes/in"
readonce=
if [ "$stdout" = pipe-read-once ]; then
  readonce=$input
  exec 5<> "$pipes/in"  # the answers' pipe, held open until they are sent
  input=$pipes/in
  stdout=$pipes/out
fi

# The tool, in its own shell, with the streams the case asks for.
launch() {
  cd "$work" || exit 99
  [ -f "$case/limits" ] && source "$case/limits"
  if [ "$input" = closed ]; then exec <&-; else exec < "$input"; fi
  if [ "$stdout" = closed ]; then
    exec >&-
  elif [ "$stdout" = broken-pipe ]; then
    # Opened for reading and writing first, so that opening the writing end
    # does not wait for a reader; then that only reader is closed.
    exec 3<> "$pipes/out" > "$pipes/out" 3<&-
  else
    exec > "$stdout"
  fi
  if [ "$stderr" = closed ]; then exec 2>&-; else exec 2> "$stderr"; fi
  exec 5>&- "$tool" "${args[@]}"
}
if [ -z "$readonce" ]; then
  (launch)
  status=$?
else
  (launch) &
  pid=$!
  head -c 1 < "$pipes/out" > /dev/null
  cat "$readonce" >&5
  exec 5>&-
  wait "$pid"
  status=$?
fi

want=0
[ -f "$exp/status" ] && want=$(cat "$exp/status")
[ "$status" = "$want" ] || say "exit status $status, expected $want"

for stream in stdout stderr; do
  [ -f "$case/$stream-to" ] && continue
  if [ -f "$exp/$stream" ] && ! cmp -s "$exp/$stream" "$work/.$stream"; then
    say "$stream differs:"
    diff <(od -c "$exp/$stream") <(od -c "$work/.$stream") | head -20 >&2
  fi
done
for stream in stdout stderr; do
  [ -f "$case/$stream-to" ] && continue
  [ -f "$exp/$stream.grep" ] || continue
  while IFS= read -r line; do
    grep -qF -- "$line" "$work/.$stream" || say "$stream lacks: $line"
  done < "$exp/$stream.grep"
done

# The case's expected files, and those of its fixture that it lacks.
expectedfiles=("$exp"/*)
if [ -f "$case/fixture" ]; then
  for f in "$(dirname "$0")/fixtures/$(cat "$case/fixture")/expected"/*; do
    [ -f "$f" ] || continue
    name=$(basename "$f")
    [ -e "$exp/$name" ] && continue
    [ -f "$exp/absent" ] && grep -qxF -- "$name" "$exp/absent" && continue
    expectedfiles+=("$f")
  done
fi
for f in "${expectedfiles[@]}"; do
  name=$(basename "$f")
  case $name in status|stdout|stderr|stdout.grep|stderr.grep|absent) continue ;; esac
  if [ ! -f "$work/$name" ]; then
    say "$name was not left"
  elif ! cmp -s "$f" "$work/$name"; then
    say "$name differs:"
    diff "$f" "$work/$name" | head -20 >&2
  fi
done
if [ -f "$exp/absent" ]; then
  while IFS= read -r name; do
    [ -e "$work/$name" ] && say "$name exists but should not"
  done < "$exp/absent"
fi

if [ "$fail" != 0 ]; then
  echo "--- stderr of the run:" >&2
  cat "$work/.stderr" >&2 2>/dev/null
  exit 1
fi
exit 0
