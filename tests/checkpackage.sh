#!/usr/bin/env bash
# Builds the Debian package of the build with CPack, in a scratch
# directory, checks that it holds the tool, its compressed manual page,
# its copyright file and a changelog whose latest entry is the package's
# version, then has lintian check it: any error or warning fails, and so
# does any informational tag but the one named below.
#
#   checkpackage.sh BUILDDIR
#
# Exits 77 (skipped) when dpkg-deb is not installed, and when lintian is
# not once the package's own checks have passed.
set -u
build=$1
command -v dpkg-deb >/dev/null || { echo "dpkg-deb is not installed" >&2; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0

(cd "$build" && cpack -G DEB -B "$work" > "$work/log" 2>&1) || { cat "$work/log" >&2; exit 1; }
debs=("$work"/*.deb)
[ -f "${debs[0]}" ] || { echo "no package was made" >&2; cat "$work/log" >&2; exit 1; }
deb=${debs[0]}
list=$(dpkg-deb -c "$deb")
doc=./usr/share/doc/sibexpand
for f in ./usr/bin/sibexpand ./usr/share/man/man1/sibexpand.1.gz $doc/copyright $doc/changelog.gz; do
  grep -q " $f\$" <<<"$list" || { echo "the package lacks $f" >&2; fail=1; }
done
[ $fail = 0 ] || { printf '%s\n' "$list" >&2; exit 1; }

version=$(dpkg-deb -f "$deb" Version)
mkdir "$work/root"
dpkg-deb -x "$deb" "$work/root"
latest=$(gzip -dc "$work/root/$doc/changelog.gz" | head -n 1)
case $latest in
  "sibexpand ($version) "*) ;;
  *) echo "the changelog's latest entry is \"$latest\", not version $version" >&2; exit 1 ;;
esac

command -v lintian >/dev/null || { echo "lintian is not installed" >&2; exit 77; }
# Informational tags fail too, all but two. The checked variants of the C
# library's functions come with g++ and Debian 12's C library; with
# clang++ 14 that library checks none of the calls the tool makes, and the
# sanitizer builds go without them. The override of a false spelling
# error (packaging/lintian-overrides) is for the texts as g++ lays them
# down; other compilers may not need it.
#
# A spelling error "in the binary" whose word is in none of the tool's
# texts is in machine code: other compilers' code holds such bytes now and
# then (clang++ was seen to give "wTH"), and the override then matches
# nothing or meets another context. Neither is a fault of the package.
lintian --fail-on error,warning --display-info "$deb" > "$work/lintian" 2>&1
status=$?
src=$(dirname "$(realpath "$0")")/../src
codebytes() {  # true when each spelling error of the line is in no source text
  local word
  word=$(sed -n 's/.*: spelling-error-in-binary \([^ ]*\) .*/\1/p' <<<"$1")
  [ -n "$word" ] && ! grep -rqF -- "$word" "$src"
}
fail=0
[ $status = 0 ] || [ $status = 2 ] || fail=1  # 2: a tag that --fail-on names
while IFS= read -r line; do
  case $line in
    [EWI]:*) ;;
    *) continue ;;
  esac
  case $line in
    *": hardening-no-fortify-functions "*) continue ;;
    *": unused-override spelling-error-in-binary "* | *": mismatched-override spelling-error-in-binary "*) continue ;;
    *": spelling-error-in-binary "*) codebytes "$line" && continue ;;
  esac
  fail=1
done < "$work/lintian"
if [ $fail != 0 ]; then
  echo "lintian (exit status $status) finds errors, warnings or information:" >&2
  cat "$work/lintian" >&2
  exit 1
fi
exit 0
