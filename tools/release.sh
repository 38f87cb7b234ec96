#!/usr/bin/env bash
# Makes every download of a release in build/release/ and checks each one,
# stopping at the first problem:
#
#   numex-VERSION.tar.gz               the source as committed (git archive of
#                                      HEAD), unpacking into numex-VERSION/;
#                                      unpacked in a fresh directory, the
#                                      README's two Quick start commands must
#                                      pass there, without a network
#   numex_VERSION_amd64.deb            the hardened Linux build, lintian-clean,
#   numex-VERSION-Linux-x86_64.tar.gz  and its tarball (tools/check_package.sh:
#                                      both unpacked, the tests run against them)
#   numex-VERSION-windows-x86_64.zip   the three static .exe programs built with
#                                      the strict floating-point options, the
#                                      manual pages as HTML, README.md and
#                                      LICENSE, in one folder; unpacked, and
#                                      every golden dialogue case run through
#                                      the .exe files under Wine, where every
#                                      line ends in CR LF
#   numex-VERSION.html                 the one-file page: the whole page in one
#                                      file that works opened from disk
#   numex-web-VERSION.zip              the site (site/, for a web server) and the
#                                      one-file page, with a README.txt that says
#                                      which to use when; unpacked, compared
#                                      with the build, and every golden case run
#                                      through the site's links and through the
#                                      one-file page opened from disk, in
#                                      Chromium, Firefox and WebKit
#   SHA256SUMS                         over all of them, checked by sha256sum -c
#
# VERSION is the one in project() of CMakeLists.txt, which the build stamps
# into the programs, the manual pages and the packages. Archives get fixed
# owners and the commit's time, so the same commit gives the same bytes.
#
#   tools/release.sh
set -euo pipefail
cd "$(dirname "$0")/.."

version=$(sed -n 's/^project(numex VERSION \([^ ]*\).*/\1/p' CMakeLists.txt)
out=build/release
work=build/release-work
epoch=$(git log -1 --format=%ct)
rm -rf "$out" "$work"
mkdir -p "$out" "$work"

step() {
  echo
  echo "==== release $version: $*"
}

# Without a network where the system allows it (root, util-linux's unshare).
offline() {
  if [ "$(id -u)" = 0 ] && unshare --net true 2>/dev/null; then
    unshare --net "$@"
  else
    "$@"
  fi
}

step "source numex-$version.tar.gz"
git archive --format=tar --prefix="numex-$version/" HEAD | gzip -9n >"$out/numex-$version.tar.gz"
mkdir "$work/source"
tar -xzf "$out/numex-$version.tar.gz" -C "$work/source"
(
  cd "$work/source/numex-$version"
  offline cmake --workflow --preset demo >demo.log 2>&1 || { tail -30 demo.log; exit 1; }
  offline cmake --workflow --preset test >test.log 2>&1 || { grep -A20 -i "fail" test.log | tail -40; exit 1; }
  grep "tests passed" test.log
)
echo "source: unpacks into numex-$version/; both Quick start commands pass there offline"

step "Linux: numex_${version}_amd64.deb and numex-$version-Linux-x86_64.tar.gz"
tools/check_package.sh "$out"

step "Windows: numex-$version-windows-x86_64.zip"
cmake -S . -B "$work/windows" -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake \
      -DCMAKE_BUILD_TYPE=Release -DNUMEX_TESTS=OFF -DNUMEX_WERROR=ON >/dev/null
cmake --build "$work/windows" -j2 --target eigpair quadpanel rootstep manual_html >/dev/null
folder="numex-$version-windows-x86_64"
mkdir -p "$work/zip/$folder/man"
for program in eigpair quadpanel rootstep; do
  x86_64-w64-mingw32-strip --strip-all -o "$work/zip/$folder/$program.exe" "$work/windows/$program.exe"
  cp "$work/windows/man-html/$program.html" "$work/zip/$folder/man/"
done
cp README.md LICENSE "$work/zip/$folder/"
python3 tools/archive.py zip "$out/$folder.zip" "$work/zip" "$folder" --epoch "$epoch"
mkdir "$work/unzipped"
(cd "$work/unzipped" && unzip -q "../../../$out/$folder.zip")
[ "$(ls "$work/unzipped")" = "$folder" ] || { echo "the zip does not unpack into one folder"; exit 1; }
# Static: nothing but Windows' own libraries, so no MinGW DLL is needed.
for program in eigpair quadpanel rootstep; do
  if x86_64-w64-mingw32-objdump -p "$work/unzipped/$folder/$program.exe" | grep -i "DLL Name" |
     grep -iv -E "kernel32|msvcrt|api-ms-win|ucrtbase|user32|advapi32|ws2_32|bcrypt|ntdll"; then
    echo "$program.exe needs a DLL that Windows does not have"
    exit 1
  fi
done
python3 tools/reproducibility.py --workdir "$work/check-windows" --count 0 --build gcc-O2:g++:-O2 \
        --target "windows-x86_64@$work/unzipped/$folder"

step "browser: numex-$version.html and numex-web-$version.zip"
cmake --workflow --preset web >"$work/web.log" 2>&1 || { tail -30 "$work/web.log"; exit 1; }
python3 -c 'import json, sys; v = json.load(open(sys.argv[1])); print("site: a first visit loads %d files, %d bytes compressed" % (len(v["files"]), v["compressed_bytes"]))' build/web/first-visit.json
cp "build/web/numex-$version.html" "$out/"
folder="numex-web-$version"
rm -rf "$work/web" && mkdir -p "$work/web/$folder"
cp -r build/web/site "$work/web/$folder/site"
cp "build/web/numex-$version.html" "$work/web/$folder/"
cat >"$work/web/$folder/README.txt" <<EOT
numex $version in the browser

numex-$version.html is the whole page in one file. Open it with a double-click:
it works from disk, offline, as an e-mail attachment or uploaded to a course
platform, in any current browser. Links to a run work on it too:
numex-$version.html#program=rootstep&input=1.5%202%200.0001

site/ is the page as a web site, for a web server: copy the folder to the
server and open index.html there. Its first visit loads less, and the
programs load as they are chosen. (Opened from disk, site/index.html does not
run in every browser: use numex-$version.html for that.)
EOT
python3 tools/archive.py zip "$out/$folder.zip" "$work/web" "$folder" --epoch "$epoch"
mkdir "$work/unpacked-web"
(cd "$work/unpacked-web" && unzip -q "../../../$out/$folder.zip")
diff -r build/web/site "$work/unpacked-web/$folder/site"
cmp "build/web/numex-$version.html" "$work/unpacked-web/$folder/numex-$version.html"
# Every golden case through the unpacked site and page in each engine; in CI,
# whose browser stage has just run them on build/web, which the unpacked
# files were found identical to above, they are not run again
# (NUMEX_RELEASE_WEB_PROVEN=1).
for engine in $([ "${NUMEX_RELEASE_WEB_PROVEN:-}" = 1 ] || echo chromium firefox webkit); do
  set -- node tests/browser/suite.mjs --engine "$engine" --only goldens --site "$work/unpacked-web/$folder/site" \
    --one-file "$work/unpacked-web/$folder/numex-$version.html" --modules build/web/npm/node_modules
  if [ "$engine" = webkit ]; then
    set -- env LANG=C.UTF-8 xvfb-run -a -s "-screen 0 1600x1200x24" "$@"
  fi
  "$@" | grep -v "^$engine "
done

step "SHA256SUMS"
(
  cd "$out"
  sha256sum numex-"$version".tar.gz numex_"$version"_amd64.deb numex-"$version"-Linux-x86_64.tar.gz \
            numex-"$version"-windows-x86_64.zip numex-"$version".html numex-web-"$version".zip >SHA256SUMS
  sha256sum -c SHA256SUMS
)
echo
echo "release $version: every download in $out is made and checked"
ls -l "$out"
