#!/usr/bin/env bash
# pedin.dat that is not a regular file, and memory that runs out:
#
#   - a named pipe, and a link to /dev/stdin with a pipe there: --check
#     and --fill-links read it once, and say what they say of the same
#     bytes in a regular file;
#   - a link to /dev/zero: the modes end, and say why;
#   - under ulimit -v 20000 (not for a sanitized build, which needs a large
#     address space): a run, --check and --fill-links end with
#     "sibexpand: cannot allocate memory", write no file and exit 1 (2 for
#     --check); with room to start but not to hold a trailer of 100 MB,
#     --fill-links ends with the line where memory ran out.
#
#   checkpedinstreams.sh TOOL STUDYDIR SANITIZED
#
# STUDYDIR holds pedin.dat (examples/study); SANITIZED is 1 for a
# sanitized build. Every run of the tool is given 10 s.
set -u
tool=$(realpath "$1")
study=$(realpath "$2")
sanitized=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
say() { printf '%s\n' "$*" >&2; fail=1; }
cd "$work" || exit 1

# A study of more than 64 KiB: the study thirty times, its pedigrees
# numbered anew each time.
for k in $(seq 1 30); do
  awk -v k="$k" '{ $1 = $1 + 1000 * k; print }' "$study/pedin.dat"
done > big.dat
[ "$(wc -c < big.dat)" -gt 65536 ] || say "big.dat is too small"

# What a mode shows with pedin.dat a regular file holding big.dat.
mkdir plain && cp big.dat plain/pedin.dat
for mode in --check --fill-links; do
  (cd plain && timeout 10 "$tool" $mode > "../want$mode.out" 2> "../want$mode.err"; echo $? > "../want$mode.status")
done

same() {  # what the mode $1 showed against the regular file's
  cmp -s "want$1.out" got.out && cmp -s "want$1.err" got.err && [ "$(cat "want$1.status")" = "$status" ] ||
    say "$2: $1 differs from the same bytes in a regular file (status $status)"
}

for mode in --check --fill-links; do
  rm -rf fifo && mkdir fifo && mkfifo fifo/pedin.dat
  cat big.dat > fifo/pedin.dat &
  writer=$!
  (cd fifo && timeout 10 "$tool" $mode > ../got.out 2> ../got.err)
  status=$?
  kill "$writer" 2>/dev/null
  wait "$writer" 2>/dev/null
  same $mode "a named pipe"

  rm -rf stdin && mkdir stdin && ln -s /dev/stdin stdin/pedin.dat
  (cd stdin && cat ../big.dat | timeout 10 "$tool" $mode > ../got.out 2> ../got.err)
  status=$?
  same $mode "a link to /dev/stdin on a pipe"
done

# /dev/zero: no line of it is a record.
rm -rf zero && mkdir zero && ln -s /dev/zero zero/pedin.dat
zeromsg='sibexpand: pedin.dat:1: cannot tell the number of markers: the first line is not a record, for it begins with "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00..."; if it is a header line, remove it'
intmsg='sibexpand: pedin.dat:1: expected an integer, found "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00..."'
for run in "--check:2:$zeromsg" "--fill-links:2:$zeromsg" "--check --markers 1:1:$intmsg" \
           "--fill-links --markers 1:1:$intmsg"; do
  args=${run%%:*} rest=${run#*:}
  want=${rest%%:*} msg=${rest#*:}
  (cd zero && timeout 10 "$tool" $args > ../got.out 2> ../got.err)
  status=$?
  [ "$status" = "$want" ] || say "/dev/zero, $args: status $status, expected $want"
  [ "$(cat got.err)" = "$msg" ] || say "/dev/zero, $args: stderr $(cat got.err)"
  [ -s got.out ] && [ "${args#--check}" = "$args" ] && say "/dev/zero, $args: wrote on standard output"
done

if [ "$sanitized" != 1 ]; then
  for run in ":1" "--check:2" "--fill-links:1"; do
    args=${run%%:*} want=${run#*:}
    rm -rf small && mkdir small && cp "$study/pedin.dat" small/
    (cd small && ulimit -v 20000 && printf '3\n1 4 2 3 5\n.1\n.1\n.1\n.1\n.1\n.1\n.1\n.1\n' |
      timeout 10 "$tool" $args > ../got.out 2> ../got.err)
    status=$?
    [ "$status" = "$want" ] || say "ulimit -v 20000, $args: status $status, expected $want"
    [ "$(cat got.err)" = "sibexpand: cannot allocate memory" ] || say "ulimit -v 20000, $args: stderr $(cat got.err)"
    [ -s got.out ] && say "ulimit -v 20000, $args: wrote on standard output"
    [ "$(ls small)" = pedin.dat ] || say "ulimit -v 20000, $args: left $(ls small)"
  done

  # --fill-links holds its text: with room to start but not for a trailer
  # of 100 MB, it says where the memory ran out.
  limit=
  for kb in 25000 30000 40000 60000 80000; do
    (cd small && ulimit -v $kb && timeout 10 "$tool" --fill-links > /dev/null 2>&1) && { limit=$((kb + 10000)); break; }
  done
  if [ -z "$limit" ]; then
    say "--fill-links does not start within 80000 KiB"
  else
    rm -rf trailer && mkdir trailer && mkfifo trailer/pedin.dat
    { printf '1 1 0 0 0 0 0 1 0 1 text '; head -c 100000000 /dev/zero | tr '\0' x; echo; } > trailer/pedin.dat &
    writer=$!
    (cd trailer && ulimit -v $limit && timeout 10 "$tool" --fill-links --markers 0 > ../got.out 2> ../got.err)
    status=$?
    kill "$writer" 2>/dev/null
    wait "$writer" 2>/dev/null
    [ "$status" = 1 ] || say "a trailer of 100 MB in $limit KiB: status $status, expected 1"
    [ "$(cat got.err)" = "sibexpand: pedin.dat:1: cannot allocate memory" ] ||
      say "a trailer of 100 MB in $limit KiB: stderr $(cat got.err)"
    [ -s got.out ] && say "a trailer of 100 MB in $limit KiB: wrote on standard output"
  fi
fi
exit $fail
