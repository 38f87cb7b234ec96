#!/usr/bin/env python3
"""Proves that every build of the programs prints the same bytes and exits
with the same status: native builds with several compilers and flag sets,
and builds for other CPU architectures and systems run through a launcher.

    tools/reproducibility.py [--workdir build/matrix] [--count 1000]
                             [--build NAME:COMPILER:FLAGS ...]
                             [--target NAME | NAME:TOOLCHAIN:LAUNCHER ...]

Native builds (--build; default: g++ and clang++, each at -O0, -O2 and
-O3 -march=native, and the release build with dpkg-buildflags' hardening
flags) run every dialogue case in tests/*/dialogues (with its
arguments) and a corpus written by tools/corpus.py; the first build is the
reference, and it also runs every input with --trace, whose standard output
must equal the plain run's.

A target (--target, repeatable; "all" for every one in TARGETS run through a
launcher) is built with
its CMake toolchain file under cmake/toolchains, with the project's strict
floating-point options unchanged, and its programs run through its launcher
(qemu-user, Wine, node); NAME@DIRECTORY takes a known target's programs as
they are in DIRECTORY (an unpacked release), without building them. The
targets "chromium", "firefox" and "webkit" are the browser site, built once
for all three: its programs run in the page, in Debian's Chromium, Firefox
ESR or WebKitGTK (MiniBrowser, under xvfb-run), driven by
tests/browser/batch.mjs through the page's share links, and what the page
shows in #stdout, #stderr and #status is compared. Where GoogleTest can be built for it, its unit tests
run first. Then every dialogue case must give exactly its golden files, and
every corpus input exactly what the reference build gives: standard output,
standard error and exit status. On Windows the programs write text mode, so
the expected lines end in CR LF (see the README). NAME:TOOLCHAIN:LAUNCHER
describes a target of one's own (the launcher split at blanks).

Every mismatch is reported with its input and the two runs; the script exits
1 if there was any, or if a build or a unit test failed. A target's run that
differs is run up to twice more before it counts (launchers under load can
fail on their own); the summary says how many runs were repeated.
"""

import argparse
import concurrent.futures
import glob
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PROGRAMS = ["eigpair", "quadpanel", "rootstep"]
STANDARD_MATRIX = [
    "gcc-O0:g++:-O0",
    "gcc-O2:g++:-O2",
    "gcc-O3-native:g++:-O3 -march=native",
    "clang-O0:clang++:-O0",
    "clang-O2:clang++:-O2",
    "clang-O3-native:clang++:-O3 -march=native",
]
WINE = shutil.which("wine64") or shutil.which("wine") or "/usr/lib/wine/wine64"
WINESERVER = shutil.which("wineserver") or "/usr/lib/wine/wineserver"
# name: (toolchain file, launcher, executable suffix, CR LF line ends, unit tests)
TARGETS = {
    "aarch64": ("aarch64.cmake", ["qemu-aarch64-static"], "", False, True),
    "ppc64le": ("ppc64le.cmake", ["qemu-ppc64le-static"], "", False, True),
    "s390x": ("s390x.cmake", ["qemu-s390x-static"], "", False, True),
    "i686": ("i686.cmake", ["qemu-i386-static"], "", False, True),
    "windows-x86_64": ("mingw-w64-x86_64.cmake", [WINE], ".exe", True, True),
    "wasm32": ("wasm32-emscripten.cmake", ["node"], ".js", False, False),
    "chromium": ("wasm32-browser.cmake", [], "", False, False),
    "firefox": ("wasm32-browser.cmake", [], "", False, False),
    "webkit": ("wasm32-browser.cmake", [], "", False, False),
}
PAGE_TARGETS = {"chromium", "firefox", "webkit"}
TIMEOUT_SECONDS = 60
VERSION = re.search(r"project\(numex VERSION (\S+)", open(os.path.join(ROOT, "CMakeLists.txt")).read()).group(1)


class Build:
    """Programs built one way, and how to run them."""

    def __init__(self, name, directory, launcher=(), suffix="", crlf=False, page=False):
        self.name, self.directory, self.launcher, self.suffix, self.crlf = name, directory, list(launcher), suffix, crlf
        self.page = page

    def command(self, program, arguments=()):
        return self.launcher + [os.path.join(self.directory, program + self.suffix)] + list(arguments)


def hardened_build():
    """The release build: the distribution's hardening flags, as the package uses them."""
    if not shutil.which("dpkg-buildflags"):
        return []
    environment = dict(os.environ, DEB_BUILD_MAINT_OPTIONS="hardening=+all")
    flags = [subprocess.run(["dpkg-buildflags", "--get", kind], env=environment, capture_output=True, text=True,
                            check=True).stdout.strip() for kind in ("CPPFLAGS", "CXXFLAGS", "LDFLAGS")]
    return ["gcc-hardened:g++:" + " ".join(flags)]


def quiet(command, **options):
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, **options)
    if done.returncode != 0:
        print(done.stdout[-3000:])
        raise SystemExit("failed: %s" % " ".join(command))
    return done.stdout


def native_build(workdir, line):
    name, compiler, flags = line.split(":", 2)
    directory = os.path.join(workdir, name)
    quiet(["cmake", "-S", ROOT, "-B", directory, "-DCMAKE_BUILD_TYPE=", "-DCMAKE_CXX_COMPILER=" + compiler,
           "-DCMAKE_CXX_FLAGS=" + flags, "-DNUMEX_TESTS=OFF", "-DNUMEX_WERROR=ON"])
    quiet(["cmake", "--build", directory, "-j2", "--target"] + PROGRAMS)
    return Build(name, directory)


def target_build(workdir, wanted, failures):
    """Builds a target (and runs its unit tests); returns the Build and its unit test count."""
    if "@" in wanted:
        # Programs already built for a known target, as a release holds them.
        name, directory = wanted.split("@", 1)
        _, launcher, suffix, crlf, _ = TARGETS[name]
        if name in PAGE_TARGETS:
            return Build(name, os.path.abspath(directory), page=True), 0
        return Build(name, os.path.abspath(directory), launcher, suffix, crlf), 0
    if wanted.count(":") >= 2:
        name, toolchain, launcher = wanted.split(":", 2)
        toolchain, launcher, suffix, crlf, units = os.path.abspath(toolchain), shlex.split(launcher), "", False, False
    else:
        name = wanted
        toolchain, launcher, suffix, crlf, units = TARGETS[name]
        toolchain = os.path.join(ROOT, "cmake", "toolchains", toolchain)
    directory = os.path.join(workdir, "target-" + name)
    if name in PAGE_TARGETS:
        # One site for every engine; a second engine finds it built.
        directory = os.path.join(workdir, "target-page")
        quiet(["cmake", "-S", ROOT, "-B", directory, "-DCMAKE_TOOLCHAIN_FILE=" + toolchain,
               "-DCMAKE_BUILD_TYPE=Release", "-DNUMEX_WERROR=ON", "-DNUMEX_TESTS=OFF"])
        quiet(["cmake", "--build", directory, "-j2", "--target", "site"])
        return Build(name, directory, page=True), 0
    quiet(["cmake", "-S", ROOT, "-B", directory, "-DCMAKE_TOOLCHAIN_FILE=" + toolchain,
           "-DCMAKE_BUILD_TYPE=Release", "-DNUMEX_WERROR=ON", "-DNUMEX_TESTS=" + ("ON" if units else "OFF"),
           "-DNUMEX_GTEST_SOURCE_DIR=/usr/src/googletest"])
    quiet(["cmake", "--build", directory, "-j2"] + ([] if units else ["--target"] + PROGRAMS))
    build = Build(name, directory, launcher, suffix, crlf)
    # The first run of a launcher may set itself up (Wine makes its prefix
    # and starts its services), which must not happen in two runs at once.
    # Wine's server stays up for the whole run, so that its services, started
    # here with nowhere to write, never hold a later run's pipes open.
    if launcher and os.path.basename(launcher[0]).startswith("wine"):
        os.makedirs(os.environ["WINEPREFIX"], exist_ok=True)
        subprocess.run([WINESERVER, "-p"], check=False)
    subprocess.run(build.command("quadpanel", ["--version"]), stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=300)
    unit_tests = 0
    if units:
        tested = subprocess.run(["ctest", "-j2", "--no-tests=error", "--output-on-failure"], cwd=directory,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        counted = re.search(r"tests passed, (\d+) tests failed out of (\d+)", tested.stdout)
        unit_tests = int(counted.group(2)) if counted else 0
        if tested.returncode != 0:
            failures.append("%s: unit tests failed" % name)
            print(tested.stdout[-3000:])
    return build, unit_tests


def run(build, program, input_path, arguments=()):
    with open(input_path, "rb") as stdin:
        try:
            done = subprocess.run(build.command(program, arguments), stdin=stdin, capture_output=True,
                                  timeout=TIMEOUT_SECONDS)
            return done.returncode, done.stdout, done.stderr
        except subprocess.TimeoutExpired:
            return "timeout", b"", b""


def run_in_page(build, items, workdir):
    """Every (program, input path, arguments) through the page, in one browser: (status, stdout, stderr) each."""
    jobs = os.path.join(workdir, "page-jobs.json")
    results = os.path.join(workdir, "page-results-%s.json" % build.name)
    with open(jobs, "w") as listing:
        json.dump([{"program": p, "input": path, "args": list(a)} for p, path, a in items], listing)
    # A web build holds site/ and npm/; an unpacked site, only itself (its
    # tests then use the npm packages of build/web).
    site = os.path.join(build.directory, "site")
    modules = os.path.join(build.directory, "npm", "node_modules")
    if not os.path.isdir(site):
        site, modules = build.directory, os.path.join(ROOT, "build", "web", "npm", "node_modules")
    command = ["node", os.path.join(ROOT, "tests", "browser", "batch.mjs"), "--engine", build.name, "--site", site,
               "--modules", modules, "--jobs", jobs, "--results", results]
    if build.name == "webkit":
        # MiniBrowser needs a display; LANG=C.UTF-8 as in the browser tests.
        command = ["env", "LANG=C.UTF-8", "xvfb-run", "-a", "-s", "-screen 0 1600x1200x24"] + command
    if os.path.exists(results):
        os.remove(results)
    subprocess.run(command, check=False)
    if not os.path.exists(results):
        return [("no result", b"", b"")] * len(items), ["%s: the page gave no results" % build.name]
    with open(results) as answer:
        made = json.load(answer)
    for problem in made["problems"]:
        print("PAGE %s" % problem)
    build.engine = made.get("engine", build.name)
    return [(r["status"], r["stdout"].encode(), r["stderr"].encode()) for r in made["results"]], made["problems"]


def text_mode(result, crlf):
    """What a run prints on a system whose text mode ends lines in CR LF."""
    status, out, err = result
    return (status, out.replace(b"\n", b"\r\n"), err.replace(b"\n", b"\r\n")) if crlf else result


def golden(case):
    """The expected status, standard output and standard error of a dialogue case."""
    def read(suffix, default=b""):
        path = case + suffix
        return open(path, "rb").read().replace(b"@PROJECT_VERSION@", VERSION.encode()) if os.path.exists(path) \
            else default
    return int(read(".status", b"0").strip()), read(".out"), read(".err")


def describe(result):
    status, out, err = result
    return "status %s, stdout %r, stderr %r" % (status, out[-300:], err[-300:])


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--workdir", default=os.path.join(ROOT, "build", "matrix"))
    parser.add_argument("--count", type=int, default=1000, help="corpus inputs per program")
    parser.add_argument("--build", action="append", metavar="NAME:COMPILER:FLAGS",
                        help="a native build (repeatable); default: the standard matrix")
    parser.add_argument("--target", action="append", metavar="NAME",
                        help="a target from TARGETS, 'all' (those with a launcher), or NAME:TOOLCHAIN:LAUNCHER "
                             "(repeatable)")
    args = parser.parse_args()
    every = [name for name in TARGETS if name not in PAGE_TARGETS]
    targets = [t for wanted in (args.target or []) for t in (every if wanted == "all" else [wanted])]

    started = time.monotonic()
    os.environ.setdefault("WINEDEBUG", "-all")
    os.environ.setdefault("WINEPREFIX", os.path.join(os.path.abspath(args.workdir), "wineprefix"))
    builds = [native_build(args.workdir, line) for line in (args.build or STANDARD_MATRIX + hardened_build())]
    reference = builds[0]
    failures = []
    crossed = []
    for wanted in targets:
        target_started = time.monotonic()
        build, unit_tests = target_build(args.workdir, wanted, failures)
        crossed.append((build, unit_tests, time.monotonic() - target_started))

    corpus = os.path.join(args.workdir, "corpus")
    quiet([sys.executable, os.path.join(ROOT, "tools", "corpus.py"), corpus, "--count", str(args.count)])
    cases = []   # (program, input, arguments, golden case or None)
    for program in PROGRAMS:
        for path in sorted(glob.glob(os.path.join(ROOT, "tests", program, "dialogues", "*.in"))):
            case = path[:-3]
            if os.path.exists(case + ".ulimit"):
                continue  # an address-space limit is a native matter
            arguments = open(case + ".args").read().split() if os.path.exists(case + ".args") else []
            cases.append((program, path, arguments, case))
        cases += [(program, path, [], None) for path in sorted(glob.glob(os.path.join(corpus, program, "*.in")))]

    mismatches = []

    def report(where, expected_name, expected, actual_name, actual):
        mismatches.append("MISMATCH %s: %s and %s differ\n  %s: %s\n  %s: %s" % (
            os.path.relpath(where, ROOT), expected_name, actual_name, expected_name, describe(expected),
            actual_name, describe(actual)))

    # Native builds against the reference, and --trace against the plain run.
    def native_outcomes(item):
        program, path, arguments, _ = item
        results = [run(build, program, path, arguments) for build in builds]
        traced = None if arguments else run(reference, program, path, ["--trace"])
        return results, traced

    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        for (program, path, arguments, _), (results, traced) in zip(cases, pool.map(native_outcomes, cases)):
            for build, result in zip(builds, results):
                if result != results[0]:
                    report(path, reference.name, results[0], build.name, result)
            if traced is not None and (traced[0], traced[1]) != (results[0][0], results[0][1]):
                report(path, reference.name, results[0], reference.name + " --trace", traced)
    timeouts = sum(1 for m in mismatches if "status timeout" in m)
    print("reproducibility: %d builds (and --trace) x %d inputs (%s): %d mismatches, %d timeouts, %.0f s" % (
        len(builds), len(cases), ", ".join("%s %d" % (p, sum(1 for c in cases if c[0] == p)) for p in PROGRAMS),
        len(mismatches), timeouts, time.monotonic() - started))

    # Each target: golden dialogue cases, then the corpus against the reference.
    summaries = []
    for build, unit_tests, build_seconds in crossed:
        before = len(mismatches)
        compare_started = time.monotonic()

        repeated = []

        def target_outcome(item, build=build, repeated=repeated):
            program, path, arguments, case = item
            expected = text_mode(golden(case) if case else run(reference, program, path, arguments), build.crlf)
            actual = run(build, program, path, arguments)
            # The programs are deterministic, so a run that differs once and
            # then not again failed in its launcher (Wine under load has
            # dropped a process with no output); it is run again and counted.
            for _ in range(2):
                if actual == expected:
                    break
                repeated.append(path)
                actual = run(build, program, path, arguments)
            return expected, actual

        if build.page:
            def expectation(item):
                program, path, arguments, case = item
                return golden(case) if case else run(reference, program, path, arguments)

            with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
                expected_all = list(pool.map(expectation, cases))
            actual_all, problems = run_in_page(build, [(p, path, a) for p, path, a, _ in cases], args.workdir)
            failures.extend("%s: %s" % (build.name, problem) for problem in problems)
            for (program, path, _, case), expected, actual in zip(cases, expected_all, actual_all):
                if expected != actual:
                    report(path, "golden files" if case else reference.name, expected, build.name, actual)
        else:
            with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
                for (program, path, _, case), (expected, actual) in zip(cases, pool.map(target_outcome, cases)):
                    if expected != actual:
                        report(path, "golden files" if case else reference.name, expected, build.name, actual)
        goldens = sum(1 for c in cases if c[3])
        how = " ".join(os.path.basename(p) for p in build.launcher) or "the page in %s" % getattr(
            build, "engine", build.name)
        summaries.append("cross %s (%s): %d unit tests, %d golden cases, %d corpus inputs, %d mismatches "
                         "(%d runs repeated); built and unit-tested in %.0f s, compared in %.0f s" % (
                             build.name, how,
                             unit_tests, goldens,
                             len(cases) - goldens, len(mismatches) - before, len(repeated), build_seconds,
                             time.monotonic() - compare_started))

    if any(os.path.basename(b.launcher[0]).startswith("wine") for b, _, _ in crossed if b.launcher):
        subprocess.run([WINESERVER, "-k"], check=False)
    for line in mismatches[:50]:
        print(line)
    if len(mismatches) > 50:
        print("... and %d more mismatches" % (len(mismatches) - 50))
    for line in failures + summaries:
        print(line)
    return 1 if mismatches or failures else 0


if __name__ == "__main__":
    sys.exit(main())
