#!/usr/bin/env bash
# A report page of a pedin.dat whose records' trailers hold markup
# (<script>, </svg>, event attributes, a javascript: link, an iframe),
# quotes and bytes that are not UTF-8, checked in Debian's headless
# chromium (tests/browser/checkhostile.mjs): the page shows them as text
# and runs none of them.
#
#   checkhostile.sh TOOL SRCDIR
#
# Exit status 77 where the build has no --report, or chromium, node or the
# test's node modules (`npm ci --prefix tests/browser`, which .ci/run
# does) are missing.
set -u
tool=$(realpath "$1")
src=$(realpath "$2")
browser=$src/tests/browser
"$tool" --help 2>&1 | grep -q -e --report || { echo "this build has no --report" >&2; exit 77; }
command -v node >/dev/null || { echo "node is not installed" >&2; exit 77; }
[ -x "${CHROMIUM:-/usr/bin/chromium}" ] || { echo "chromium is not installed" >&2; exit 77; }
[ -d "$browser/node_modules/puppeteer-core" ] || { echo "puppeteer-core is not installed: npm ci --prefix tests/browser" >&2; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# One family, a trailer on each record and two more on a second family;
# line 5 holds \xff, \xfe and \xc3 before "(", none of them UTF-8.
{
  printf '%s\n' \
    '101 1 0 0 3 0 0 1 0 1  1 2  3 4 <script>window.pwned=1;alert(1)</script>' \
    '101 2 0 0 3 0 0 2 0 1  3 4  1 2 </svg><script>window.pwned=2</script><svg onload="window.pwned=3">' \
    "101 3 1 2 0 4 4 1 1 2  1 3  3 1 \"onmouseover=\"window.pwned=4\" x='y' <img src=x onerror=window.pwned=5>" \
    '101 4 1 2 0 0 0 2 0 2  2 4  4 2 </td></tr></table><a href="javascript:window.pwned=6">link</a><table>'
  printf '102 1 0 0 3 0 0 1 0 1  1 2  3 4 bad \xff\xfe\xc3( bytes ]]> <!-- --> &amp; &#60;script&#62;\n'
  printf '%s\n' \
    '102 2 0 0 3 0 0 2 0 1  3 4  1 2 </textarea></style></title><iframe srcdoc="<script>parent.pwned=7</script>"></iframe>' \
    '102 3 1 2 0 0 0 1 0 2  1 3  3 1'
} > "$work/pedin.dat"
(cd "$work" && "$tool" --report page.html)
status=$?
[ $status -le 1 ] && [ -s "$work/page.html" ] || { echo "sibexpand --report exited $status" >&2; exit 1; }
timeout 300 node "$browser/checkhostile.mjs" "$work/page.html"
