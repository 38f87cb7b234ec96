#!/bin/sh
# Runs the browser tests in one engine against the site and the one-file page
# of the web build, or says what it lacks and exits 77, which CTest counts as
# skipped: so the README's test command passes on a machine without the
# browsers. In CI's browser stage (NUMEX_BROWSER_REQUIRED=1) anything missing
# is a failure.
#
#   run.sh ENGINE WEB_BUILD VERSION OUT_DIRECTORY [TEST]
#
# ENGINE is chromium, firefox or webkit; TEST is suite.mjs (every test of
# the page), oskeys.mjs (typing through the X server's keyboard into a
# window of the engine) or quality.mjs (axe and Lighthouse, Chromium only).
# WebKit, and every engine for oskeys.mjs, runs under xvfb-run, with
# LANG=C.UTF-8: the language that WebKitGTK then reports, "C", is one that
# no locale-aware code of the page may stumble on.
engine=$1
web=$2
version=$3
out=$4
test=${5:-suite.mjs}
missing=""
lacks() { missing="${missing:+$missing; }$1"; }
command -v node >/dev/null 2>&1 || lacks "node (Debian's nodejs)"
case $engine in
  chromium) [ -x "${NUMEX_CHROMIUM:-/usr/bin/chromium}" ] || lacks "Chromium (Debian's chromium)" ;;
  firefox) [ -x "${NUMEX_FIREFOX:-/usr/bin/firefox-esr}" ] || lacks "Firefox (Debian's firefox-esr)" ;;
  webkit)
    [ -x "${NUMEX_MINIBROWSER:-/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser}" ] ||
      lacks "MiniBrowser (Debian's libwebkit2gtk-4.1-0)"
    command -v WebKitWebDriver >/dev/null 2>&1 || lacks "WebKitWebDriver (Debian's webkit2gtk-driver)"
    command -v xvfb-run >/dev/null 2>&1 || lacks "xvfb-run (Debian's xvfb and xauth)" ;;
esac
if [ "$test" = oskeys.mjs ]; then
  command -v xdotool >/dev/null 2>&1 || lacks "xdotool (Debian's xdotool)"
  command -v xmodmap >/dev/null 2>&1 || lacks "xmodmap (Debian's x11-xserver-utils)"
  [ "$engine" = webkit ] || command -v xvfb-run >/dev/null 2>&1 || lacks "xvfb-run (Debian's xvfb and xauth)"
fi
[ -f "$web/site/index.html" ] && [ -f "$web/numex-$version.html" ] ||
  lacks "the site and the one-file page in $web (cmake --workflow --preset web)"
[ -d "$web/npm/node_modules/puppeteer-core" ] || lacks "the test drivers in $web/npm (the web build installs them)"
if [ -n "$missing" ]; then
  echo "skipped: the browser tests in $engine need $missing"
  [ "${NUMEX_BROWSER_REQUIRED:-0}" = 1 ] && exit 1
  exit 77
fi
set -- node "$(dirname "$0")/$test" --engine "$engine" --site "$web/site" --one-file "$web/numex-$version.html" \
  --modules "$web/npm/node_modules" --out "$out"
if [ "$engine" = webkit ] || [ "$test" = oskeys.mjs ]; then
  exec env LANG=C.UTF-8 xvfb-run -a -s "-screen 0 1600x1200x24" "$@"
fi
exec "$@"
