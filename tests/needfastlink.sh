# Sourced by the tests that hand a study to Debian's fastlink: skips the
# test (exit status 77) where unknown, linkmap or make is missing, and
# makes $work, a scratch folder removed on exit.
for prog in unknown linkmap make; do
  command -v "$prog" > /dev/null || { echo "$prog is not installed (Debian packages fastlink, make): skipped"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
