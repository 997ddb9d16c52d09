#!/usr/bin/env bash
# Checks that the manual page renders without a single warning, with groff
# and, where man-db is present, with man -l; and that its header carries
# the project's version.
#
#   checkman.sh PAGE VERSION
#
# Exits 77 (skipped) when groff is not installed.
set -u
page=$1
version=$2
command -v groff >/dev/null || { echo "groff is not installed" >&2; exit 77; }
fail=0

out=$(LC_ALL=C.UTF-8 groff -man -ww -z "$page" 2>&1)
status=$?
if [ $status -ne 0 ] || [ -n "$out" ]; then
  echo "groff -man -ww -z (status $status):" >&2
  printf '%s\n' "$out" >&2
  fail=1
fi

if command -v man >/dev/null; then
  out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings=w -l "$page" 2>&1 >/dev/null)
  status=$?
  if [ $status -ne 0 ] || [ -n "$out" ]; then
    echo "man --warnings=w -l (status $status):" >&2
    printf '%s\n' "$out" >&2
    fail=1
  fi
fi

grep -q "^\.TH SIBEXPAND 1 [0-9-]* \"sibexpand $version\" " "$page" ||
  { echo "the .TH line does not name sibexpand $version" >&2; fail=1; }
exit $fail
