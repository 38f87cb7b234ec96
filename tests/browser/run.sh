#!/bin/sh
# Runs one browser test, tests/browser/TEST.mjs, against the site of the web
# build, or says what it lacks and exits 77, which CTest counts as skipped:
# so the README's test command passes on a machine without Chromium. In CI's
# browser stage (NUMEX_BROWSER_REQUIRED=1) anything missing is a failure.
#
#   run.sh TEST WEB_BUILD OUT_DIRECTORY
test=$1
web=$2
out=$3
chromium=${NUMEX_CHROMIUM:-/usr/bin/chromium}
missing=""
lacks() { missing="${missing:+$missing; }$1"; }
command -v node >/dev/null 2>&1 || lacks "node (Debian's nodejs)"
command -v python3 >/dev/null 2>&1 || lacks "python3, which serves the site"
[ -x "$chromium" ] || lacks "Chromium at $chromium (Debian's chromium)"
[ -f "$web/site/index.html" ] || lacks "the site in $web/site (cmake --workflow --preset web)"
[ -f "$web/npm/node_modules/playwright-core/index.mjs" ] || lacks "playwright-core in $web/npm (the web build installs it)"
if [ -n "$missing" ]; then
  echo "skipped: the browser tests need $missing"
  [ "${NUMEX_BROWSER_REQUIRED:-0}" = 1 ] && exit 1
  exit 77
fi
exec node "$(dirname "$0")/$test.mjs" --site "$web/site" --modules "$web/npm/node_modules" --out "$out" \
     --chromium "$chromium"
