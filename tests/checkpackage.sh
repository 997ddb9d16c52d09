#!/usr/bin/env bash
# Builds the Debian package of the build with CPack, in a scratch
# directory, and checks that it holds the tool and its compressed manual
# page.
#
#   checkpackage.sh BUILDDIR
#
# Exits 77 (skipped) when dpkg-deb is not installed.
set -u
build=$1
command -v dpkg-deb >/dev/null || { echo "dpkg-deb is not installed" >&2; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0

(cd "$build" && cpack -G DEB -B "$work" > "$work/log" 2>&1) || { cat "$work/log" >&2; exit 1; }
debs=("$work"/*.deb)
[ -f "${debs[0]}" ] || { echo "no package was made" >&2; cat "$work/log" >&2; exit 1; }
list=$(dpkg-deb -c "${debs[0]}")
for f in ./usr/bin/sibexpand ./usr/share/man/man1/sibexpand.1.gz; do
  grep -q " $f\$" <<<"$list" || { echo "the package lacks $f" >&2; fail=1; }
done
[ $fail = 0 ] || printf '%s\n' "$list" >&2
exit $fail
