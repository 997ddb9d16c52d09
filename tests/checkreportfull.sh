#!/usr/bin/env bash
# sibexpand --report FILE where FILE cannot be written whole: on a small
# tmpfs that fills up (mounted here; skipped where mount is refused) and
# under a file size limit. Each time: one located message on standard
# error, exit status 2, nothing on standard output, FILE as it stood
# before (absent, or the earlier page whole), and nothing else in its
# folder.
# Exit status 77 where the build has no --report.
#
#   checkreportfull.sh TOOL SRCDIR
set -u
tool=$(realpath "$1")
src=$(realpath "$2")
"$tool" --help 2>&1 | grep -q -e --report || { echo "this build has no --report" >&2; exit 77; }
work=$(mktemp -d)
mounted=
cleanup() {
  [ -n "$mounted" ] && umount "$mounted" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail=0
say() { printf 'checkreportfull: %s\n' "$*" >&2; fail=1; }
# The cohort example three times over, its pedigrees numbered anew: a page
# of some 90 KB.
for k in 0 1 2; do
  awk -v k=$k '{ $1 += 1000 * k; print }' "$src/examples/cohort/pedin.dat"
done > "$work/pedin.dat"
cd "$work"

# One case: NAME FILE MESSAGE, the tool run in the shell given after them.
expect() {
  local name=$1 file=$2 message=$3 status before=
  shift 3
  [ -e "$file" ] && before=$(cat "$file")
  status=0
  "$@" >out.txt 2>err.txt || status=$?
  [ "$status" -eq 2 ] || say "$name: exit status $status, not 2"
  [ "$(cat err.txt)" = "$message" ] || say "$name: standard error was: $(head -c 300 err.txt)"
  [ -s out.txt ] && say "$name: wrote on standard output"
  if [ -n "$before" ]; then
    [ "$(cat "$file")" = "$before" ] || say "$name: the earlier $file was not kept"
  else
    [ -e "$file" ] && say "$name: left $file"
  fi
  local left
  left=$(ls -A "$(dirname "$file")" | grep -v -x -e filler -e "$(basename "$file")")
  [ -n "$left" ] && say "$name: left $left beside it"
  rm -f out.txt err.txt
}

# The page is larger than the whole room of each case.
"$tool" --report whole.html || { say "the report of the study failed"; exit 1; }
size=$(stat -c %s whole.html)
rm whole.html
[ "$size" -gt 65536 ] || say "the study's page is only $size bytes"

mkdir limited
expect "ulimit -f 16, a new FILE" limited/page.html \
  "sibexpand: limited/page.html: cannot write: File too large" \
  bash -c 'ulimit -f 16; exec "$0" --report limited/page.html' "$tool"
echo "an earlier page" > limited/page.html
expect "ulimit -f 16, FILE replaced" limited/page.html \
  "sibexpand: limited/page.html: cannot write: File too large" \
  bash -c 'ulimit -f 16; exec "$0" --report limited/page.html' "$tool"

mkdir full
if mount -t tmpfs -o size=32k,mode=0755 sibexpand-full "$work/full" 2>/dev/null; then
  mounted=$work/full
  expect "a 32 KiB tmpfs, a new FILE" full/page.html \
    "sibexpand: full/page.html: cannot write: No space left on device" "$tool" --report full/page.html
  # Half full, an earlier page in it: the earlier page stays.
  head -c 16384 /dev/zero > full/filler
  echo "an earlier page" > full/page.html
  expect "a full tmpfs, FILE replaced" full/page.html \
    "sibexpand: full/page.html: cannot write: No space left on device" "$tool" --report full/page.html
else
  echo "checkreportfull: mount refused: the full file system is not tried" >&2
  [ "$fail" -eq 0 ] && exit 77
fi
exit $fail
