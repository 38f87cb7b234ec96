#!/usr/bin/env bash
# Builds the Linux release with the distribution's hardening flags
# (dpkg-buildflags, all hardening features on) in build/package, makes the
# .deb and .tar.gz packages into OUT (default build/release; the release
# command, tools/release.sh, calls this), has lintian check the .deb (no
# error and no warning allowed),
# unpacks the .deb into a temporary root (build/package-root) and the tarball
# into a temporary prefix, checks that both hold the three programs, their
# manual pages and the package documents, and runs the test suite against
# the programs unpacked from the .deb.
#
#   tools/check_package.sh [OUT]
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build/release}

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
echo "release flags: $cxxflags $ldflags"
rm -rf build/package
cmake -S . -B build/package -DCMAKE_BUILD_TYPE= -DCMAKE_CXX_FLAGS="$cxxflags" \
      -DCMAKE_EXE_LINKER_FLAGS="$ldflags" -DNUMEX_TESTS=OFF -DNUMEX_WERROR=ON >/dev/null
cmake --build build/package -j2 >/dev/null
(cd build/package && cpack -G "TGZ;DEB" >/dev/null)
mkdir -p "$out"
cp build/package/numex_*.deb build/package/numex-*-Linux-*.tar.gz "$out"/

deb=$(ls "$out"/numex_*_amd64.deb)
tgz=$(ls "$out"/numex-*-Linux-x86_64.tar.gz)
lintian --fail-on error,warning --tag-display-limit 0 "$deb" 2>&1 | grep -v "running with root privileges" || true
lintian --fail-on error,warning "$deb" >/dev/null 2>&1 || { echo "lintian: errors or warnings on $deb"; exit 1; }
echo "lintian: no error and no warning on $(basename "$deb")"
root=build/package-root
prefix=build/package-prefix
rm -rf "$root" "$prefix"
mkdir -p "$root" "$prefix"
dpkg-deb -x "$deb" "$root"
tar -xzf "$tgz" -C "$prefix" --strip-components=1

for dir in "$root/usr" "$prefix"; do
  for program in eigpair quadpanel rootstep; do
    test -x "$dir/bin/$program" || { echo "missing $dir/bin/$program"; exit 1; }
    test -f "$dir/share/man/man1/$program.1.gz" || { echo "missing $dir/share/man/man1/$program.1.gz"; exit 1; }
  done
  for document in changelog.gz copyright; do
    test -f "$dir/share/doc/numex/$document" || { echo "missing $dir/share/doc/numex/$document"; exit 1; }
  done
done
echo "package: $(basename "$deb") and $(basename "$tgz") hold the programs, their manual pages and the documents"
dpkg-deb -f "$deb" Package Version Depends

cmake --workflow --preset installed
