#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks that the tool and its
# manual page land where GNUInstallDirs puts them, and that the installed
# tool runs.
#
#   checkinstall.sh BUILDDIR SOURCEDIR
set -u
build=$1
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
fail=0

cmake --install "$build" --prefix "$prefix" > "$work/log" 2>&1 || { cat "$work/log" >&2; exit 1; }
[ -x "$prefix/bin/sibexpand" ] || { echo "bin/sibexpand is not installed" >&2; fail=1; }
cmp -s "$src/doc/sibexpand.1" "$prefix/share/man/man1/sibexpand.1" ||
  { echo "share/man/man1/sibexpand.1 is not the manual page" >&2; fail=1; }
if [ $fail = 0 ]; then
  got=$("$prefix/bin/sibexpand" --version)
  case $got in
    "sibexpand "[0-9]*) ;;
    *) echo "the installed tool says \"$got\" to --version" >&2; fail=1 ;;
  esac
fi
exit $fail
