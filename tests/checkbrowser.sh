#!/usr/bin/env bash
# Writes the report pages of examples/study and examples/mistakes, of a
# study of 400 families made here (some numbers used twice), and of a
# reading that a fault of the data stops, with the tool in a fresh
# directory, and checks them in Debian's headless chromium
# (tests/browser/checkreport.mjs, through puppeteer-core):
#
#   checkbrowser.sh TOOL SRCDIR
#
# Exit status 77 where chromium, node or the test's node modules (`npm ci
# --prefix tests/browser`, which .ci/run does) are missing.
set -u
tool=$(realpath "$1")
src=$(realpath "$2")
browser=$src/tests/browser
command -v node >/dev/null || { echo "node is not installed" >&2; exit 77; }
[ -x "${CHROMIUM:-/usr/bin/chromium}" ] || { echo "chromium is not installed" >&2; exit 77; }
[ -d "$browser/node_modules/puppeteer-core" ] || { echo "puppeteer-core is not installed: npm ci --prefix tests/browser" >&2; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pages=()
for example in study mistakes; do
  mkdir "$work/$example"
  cp "$src/examples/$example/pedin.dat" "$work/$example/"
  (cd "$work/$example" && "$tool" --report report.html)
  status=$?
  # The study has no finding, the mistakes example has some.
  want=0; [ $example = mistakes ] && want=1
  [ $status -eq $want ] || { echo "sibexpand --report on $example exited $status" >&2; exit 1; }
  pages+=("$work/$example/report.html" "$work/$example/pedin.dat")
done
# 400 families of 2 founders and 2 to 6 children (18, wider than the
# window, in the 200th), two of them affected, at two markers; every
# 100th family takes the number of the first again (a Pedigrees finding
# each time). Far more drawings than the window holds: the browser skips
# most of them.
mkdir "$work/many"
awk 'BEGIN {
  for (f = 1; f <= 400; f++) {
    n = f % 100 == 0 ? 1001 : 1000 + f; kids = f == 200 ? 18 : 2 + f % 5
    print n, 1, 0, 0, 3, 0, 0, 1, 0, 1, f % 7 + 1, 2, 3, 4
    print n, 2, 0, 0, 3, 0, 0, 2, 0, 1, 5, 6, f % 3 == 0 ? 0 : 7, f % 3 == 0 ? 0 : 8
    for (k = 1; k <= kids; k++) {
      next_ = k < kids ? k + 3 : 0
      print n, k + 2, 1, 2, 0, next_, next_, 2 - k % 2, 0, k <= 2 ? 2 : 1, f % 7 + 1, 6, 3, 8
    }
  }
}' > "$work/many/pedin.dat"
(cd "$work/many" && "$tool" --report report.html)
status=$?
# The numbers used again are its only findings.
[ $status -eq 1 ] || { echo "sibexpand --report on the 400 families exited $status" >&2; exit 1; }
pages+=("$work/many/report.html" "$work/many/pedin.dat")
# The study read as far as a record that starts with a word: what came
# before it is shown, the fault first.
mkdir "$work/stopped"
{ head -n 30 "$src/examples/study/pedin.dat"; echo "x 1 0 0 0 0 0 1 0 1 1 1 1 1 1 1"; } > "$work/stopped/pedin.dat"
(cd "$work/stopped" && "$tool" --report report.html 2>/dev/null)
status=$?
[ $status -eq 1 ] || { echo "sibexpand --report on the stopped reading exited $status" >&2; exit 1; }
timeout 600 node "$browser/checkreport.mjs" "${pages[@]}" &&
  timeout 600 node "$browser/checkreport.mjs" --stopped "$work/stopped/report.html" "$work/stopped/pedin.dat"
