#!/usr/bin/env bash
# What --split, --collect and --report leave on disk when they are stopped:
# every file they write is whole or absent (an earlier one kept as it was)
# after a signal, a full disk, a file size limit or a second process at
# the same time, no temporary file stays, and a link is replaced (in DIR)
# or followed to a file that may be written (FILE).
#
#   checkinterrupted.sh TOOL EXAMPLEDIR
#
# One row of the table below a case: the mode, what stops it, and the
# function that runs it and checks what is left. A full disk is a small
# tmpfs mounted here, and one signal comes while strace holds the tool in
# a write(2): those rows are passed over where mounting is refused or
# strace does not work.
set -u
tool=$(realpath "$1")
example=$(realpath "$2")
work=$(mktemp -d)
mounted=
cleanup() {
  [ -n "$mounted" ] && umount "$mounted" 2>/dev/null
  rm -rf "$work"
}
# Only the script's own shell cleans up: a subshell that a signal meets
# before it runs the tool leaves the folder alone.
trap '[ "$BASHPID" = $$ ] && cleanup' EXIT
fail=0
row=
say() { printf 'checkinterrupted: %s: %s\n' "$row" "$*" >&2; fail=1; }
cd "$work" || exit 1
set -m  # each tool in a job of its own, which does not ignore SIGINT

cp "$example/pedin.dat" .
"$tool" -q < "$example/answers.txt" > /dev/null || { echo "the run failed" >&2; exit 1; }
"$tool" --split sp > /dev/null 2>&1 || { echo "the split failed" >&2; exit 1; }
sums=$(md5sum pedin.dat pedfile.dat datafile.dat pedcount.dat)

# An outfile.dat for each run of split $1, one table of two evaluations'
# worth, a copy's ln-likelihood -copy.5 and its log10 -copy.25.
tables() {
  tail -n +2 "$1/runs.tsv" | while IFS=$'\t' read -r run first last _; do
    for theta in 0.100 0.050; do
      printf -- '-----\nMALE THETAS    %s\nFEMALE THETAS  %s\n-----\n' $theta $theta
      printf 'PEDIGREE |  LN LIKE  | LOG 10 LIKE\n-----\n'
      for ((c = first; c <= last; c++)); do printf '%9d   -%d.5   -%d.25\n' $c $c $c; done
      printf -- '-----\nTOTALS     -1.0  -1.0\n'
    done > "$1/$run/outfile.dat"
  done
}
tables sp
"$tool" --collect sp > /dev/null || { echo "the collect failed" >&2; exit 1; }
mv sp/likelihoods.tsv table.tsv
# A page large enough to be stopped while it is written.
mkdir big
for k in $(seq 0 59); do awk -v k=$k '{ $1 += 1000 * k; print }' "$example/pedin.dat"; done > big/pedin.dat
env -C big "$tool" --report ../page.html > /dev/null 2>&1
[ -s page.html ] || { echo "the report failed" >&2; exit 1; }

# No file NAME.tmp.* in folder $1.
notemp() { ls -A "$1" | grep -q '\.tmp\.' && say "a temporary file is left in $1: $(ls -A "$1" | grep '\.tmp\.')"; }
# Waits until process $1 is in system call $2 (0 read, 257 openat).
waitcall() {
  local call=
  for _ in $(seq 200); do
    read -r call _ < "/proc/$1/syscall" 2>/dev/null && [ "$call" = "$2" ] && return 0
    sleep 0.02
  done
  say "the tool did not come to system call $2"
}
# Ends job $1 by SIGINT and checks that it ended by it.
interrupt() {
  kill -INT "$1"
  wait "$1"
  local status=$?
  [ $status = 130 ] || say "after SIGINT: status $status, not 130"
}
earlier() { echo "an earlier table" > sp/likelihoods.tsv; }
keptearlier() {
  [ "$(cat sp/likelihoods.tsv)" = "an earlier table" ] || say "the earlier likelihoods.tsv was not kept"
  notemp sp
}

split_sigint_opening() {
  mv pedfile.dat whole && mkfifo pedfile.dat
  "$tool" --split s1 > /dev/null 2> err &
  local pid=$!
  waitcall $pid 257
  interrupt $pid
  rm pedfile.dat && mv whole pedfile.dat
  [ -e s1 ] && say "s1 is left"
}
split_filesize() {
  (ulimit -f 16 && exec "$tool" --split s1) > /dev/null 2> err
  [ $? = 1 ] || say "status $?"
  [ -e s1 ] && say "s1 is left: $(ls -A s1)"
}
collect_sigint_first_pass() {
  earlier
  mv sp/run001/outfile.dat whole && mkfifo sp/run001/outfile.dat
  "$tool" --collect sp > /dev/null 2> err &
  local pid=$!
  waitcall $pid 257
  interrupt $pid
  rm sp/run001/outfile.dat && mv whole sp/run001/outfile.dat
  keptearlier
}
collect_sigint_writing() {
  # Each outfile.dat is read once, as its rows are written: with run002's
  # a FIFO, run001's rows are in the table and the tool waits to open it.
  earlier
  mv sp/run002/outfile.dat whole && mkfifo sp/run002/outfile.dat
  "$tool" --collect sp > /dev/null 2> err &
  local pid=$!
  waitcall $pid 257
  ls -A sp | grep -q '^likelihoods\.tsv\.tmp\.' || say "no table was being written"
  interrupt $pid
  rm sp/run002/outfile.dat && mv whole sp/run002/outfile.dat
  keptearlier
}
collect_filesize() {
  earlier
  (ulimit -f 4 && exec "$tool" --collect sp) > /dev/null 2> err
  local status=$?
  [ $status = 2 ] || say "status $status"
  grep -q -x "sibexpand: sp/likelihoods.tsv: cannot write: File too large" err || say "$(cat err)"
  keptearlier
}
collect_fulldisk() {
  # Room for the split and 4 KiB more: not for the table.
  local room=$(($(du -sk sp | cut -f1) + 4))
  mount -t tmpfs -o size=${room}k sibexpand-full "$work/full" 2> /dev/null || return 0
  mounted=$work/full
  cp -r sp full/sp && echo "an earlier table" > full/sp/likelihoods.tsv || say "the split does not fit"
  "$tool" --collect full/sp > /dev/null 2> err
  local status=$?
  [ $status = 2 ] || say "status $status"
  grep -q -x "sibexpand: full/sp/likelihoods.tsv: cannot write: No space left on device" err || say "$(cat err)"
  [ "$(cat full/sp/likelihoods.tsv)" = "an earlier table" ] || say "the earlier likelihoods.tsv was not kept"
  notemp full/sp
  umount "$mounted" && mounted=
}
collect_second_process() {
  earlier
  "$tool" --collect sp > /dev/null 2> err &
  local first=$!
  "$tool" --collect sp > /dev/null 2> err2 &
  local second=$!
  wait $first
  local a=$?
  wait $second
  local b=$?
  [ "$a$b" = 00 ] || say "statuses $a and $b"
  cmp -s sp/likelihoods.tsv table.tsv || say "likelihoods.tsv is not the whole table"
  notemp sp
}
collect_link() {
  ln -sf ../pedin.dat sp/likelihoods.tsv
  "$tool" --collect sp > /dev/null 2> err || say "status $?: $(cat err)"
  [ -L sp/likelihoods.tsv ] && say "the link is still there"
  cmp -s sp/likelihoods.tsv table.tsv || say "likelihoods.tsv is not the table"
}
report_sigint() {
  local t
  # At moments chosen by time, whatever the tool is doing then.
  for t in 0.001 0.01 0.03 0.1; do
    echo "an earlier page" > r.html
    env -C big "$tool" --report ../r.html > /dev/null 2>&1 &
    local pid=$!
    sleep $t
    kill -INT $pid 2> /dev/null
    wait $pid
    [ "$(cat r.html)" = "an earlier page" ] || cmp -s r.html page.html || say "after SIGINT at $t s: r.html is neither page"
    notemp .
  done
  # Held in its second write of the page, with a part of it written.
  if strace -o /dev/null true 2> /dev/null; then
    echo "an earlier page" > r.html
    env -C big strace -o /dev/null -e trace=write -e inject=write:delay_enter=1500000:when=2 \
      "$tool" --report ../r.html > /dev/null 2>&1 &
    local tracer=$!
    for _ in $(seq 200); do ls -A | grep -q '^r\.html\.tmp\.' && break; sleep 0.02; done
    ls -A | grep -q '^r\.html\.tmp\.' || say "no page was being written"
    kill -INT "$(cat /proc/$tracer/task/$tracer/children)"
    wait $tracer
    [ "$(cat r.html)" = "an earlier page" ] || say "after SIGINT while the page was written: r.html changed"
    notemp .
  fi
  rm -f r.html
}
report_second_process() {
  env -C big "$tool" --report ../r.html > /dev/null 2>&1 &
  local first=$!
  env -C big "$tool" --report ../r.html > /dev/null 2>&1 &
  wait $first $!
  cmp -s r.html page.html || say "r.html is not the whole page"
  notemp .
  rm -f r.html
}
report_links() {
  mkdir -p pages
  local status
  # A link to a guarded file of the working directory, there or not.
  for guarded in pedcount.dat pedin.dat; do
    mv $guarded kept
    ln -s $guarded r.html
    "$tool" --report r.html 2> err
    status=$?
    [ $status = 2 ] || say "a link to an absent $guarded: status $status"
    grep -q -x "sibexpand: r.html: is $guarded of the working directory; the report needs a file of its own" err ||
      say "a link to an absent $guarded: $(cat err)"
    [ -e $guarded ] && say "$guarded was made"
    mv kept $guarded
    "$tool" --report r.html 2> err
    status=$?
    [ $status = 2 ] || say "a link to $guarded: status $status"
    rm r.html
  done
  # A link (of links) to a new page in another folder: the page is made
  # there, the links stay.
  ln -s pages/p.html r.html
  ln -s r.html r2.html
  env -C big "$tool" --report ../r2.html > /dev/null 2>&1
  [ -L r.html ] && [ -L r2.html ] || say "a link was replaced"
  cmp -s pages/p.html page.html || say "the page is not at the end of the links"
  notemp pages
  rm -rf r.html r2.html pages
  # A pipe, and the system's link to it, are written in place.
  env -C big "$tool" --report /dev/stdout 2> err | cmp -s - page.html || say "--report /dev/stdout into a pipe: $(cat err)"
  mkfifo pipe.html
  cat pipe.html > piped &
  env -C big "$tool" --report ../pipe.html 2> err || say "--report to a FIFO: $(cat err)"
  wait $!
  cmp -s piped page.html || say "--report to a FIFO wrote other than the page"
  [ -p pipe.html ] || say "the FIFO was replaced"
  notemp .
  rm -f pipe.html piped
}

mkdir full
while IFS='|' read -r mode stop check; do
  row="$mode, $stop"
  $check
done <<'TABLE'
--split|SIGINT while it opens pedfile.dat|split_sigint_opening
--split|ulimit -f|split_filesize
--collect|SIGINT in the first pass|collect_sigint_first_pass
--collect|SIGINT while it writes the table|collect_sigint_writing
--collect|ulimit -f|collect_filesize
--collect|a full disk|collect_fulldisk
--collect|a second collect at once|collect_second_process
--collect|a link at likelihoods.tsv|collect_link
--report|SIGINT at several moments|report_sigint
--report|a second report at once|report_second_process
--report|links at FILE|report_links
TABLE
row="every case"
[ "$(md5sum pedin.dat pedfile.dat datafile.dat pedcount.dat)" = "$sums" ] || say "the run's files changed"
exit $fail
