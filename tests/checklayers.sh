#!/usr/bin/env bash
# The folders of src/ as layers: each folder's includes of another folder
# (src/run/stream counted as a folder of its own) must form no cycle, so
# that the stream layer stays below every room and the driver above them.
# The run itself (src/run outside src/run/stream) reaches only down to the
# rooms of its phases, stream, pedigree, expand and locus: the modes and
# the checks are wired in from the command line above it. The tests
# (*_test.cc) and what only they use (src/testing) stand above every
# folder and are not counted. Prints each cycle's edges, or each include
# of the run that reaches elsewhere, and fails when there is one.
set -euo pipefail
src=${1:?usage: checklayers.sh SRCDIR}
cd "$src"

# One edge "from to" per folder that includes a header of another one.
edges=$(grep -r --include='*.h' --include='*.cc' --exclude='*_test.cc' --exclude-dir=testing \
  -o '^#include "[^"]*/[^"/]*"' . |
  sed -E 's#^\./(.*)/[^/]*:\#include "(.*)/[^/]*"$#\1 \2#; s#^\./[^/]*:\#include "(.*)/[^/]*"$#. \1#' |
  awk '$1 != $2' | sort -u)

# tsort reports the folders it cannot put in order when there is a cycle.
if ! out=$(printf '%s\n' "$edges" | tsort 2>&1 >/dev/null) || [ -n "$out" ]; then
  echo "the folders' includes form a cycle:" >&2
  printf '%s\n' "$out" >&2
  printf '%s\n' "$edges" >&2
  exit 1
fi

runs=run/stream,pedigree,expand,locus
if up=$(printf '%s\n' "$edges" | awk -v ok="$runs" '
    BEGIN { n = split(ok, a, ","); for (i = 1; i <= n; ++i) allowed[a[i]] = 1 }
    $1 == "run" && !($2 in allowed)') && [ -n "$up" ]; then
  echo "src/run includes more than the rooms of its phases ($runs):" >&2
  printf '%s\n' "$up" >&2
  exit 1
fi
