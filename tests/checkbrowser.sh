#!/usr/bin/env bash
# Writes the report pages of examples/study and examples/mistakes with the
# tool in a fresh directory and checks them in Debian's headless chromium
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
timeout 600 node "$browser/checkreport.mjs" "${pages[@]}"
