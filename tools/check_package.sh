#!/usr/bin/env bash
# Builds the release with the distribution's hardening flags (dpkg-buildflags,
# all hardening features on) into build/release, makes the .tar.gz and .deb
# packages, has lintian check the .deb (no error and no warning allowed),
# unpacks the .deb into a temporary root (build/package-root) and the tarball
# into a temporary prefix, checks that both hold the three programs, their
# manual pages and the package documents, and runs the test suite against
# the programs unpacked from the .deb.
set -euo pipefail
cd "$(dirname "$0")/.."

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
echo "release flags: $cxxflags $ldflags"
rm -rf build/release
cmake -S . -B build/release -DCMAKE_BUILD_TYPE= -DCMAKE_CXX_FLAGS="$cxxflags" \
      -DCMAKE_EXE_LINKER_FLAGS="$ldflags" -DNUMEX_TESTS=OFF -DNUMEX_WERROR=ON >/dev/null
cmake --build build/release -j2 >/dev/null
(cd build/release && cpack -G "TGZ;DEB" >/dev/null)

deb=$(ls build/release/numex_*.deb)
tgz=$(ls build/release/numex-*.tar.gz)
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
