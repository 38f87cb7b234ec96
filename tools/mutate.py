#!/usr/bin/env python3
"""Plants each mutant of tools/mutants.txt, one at a time, and reports which
ones the tests let through.

    tools/mutate.py [--only NAME ...] [--timeout 20] [--workdir build/mutate]
                    [--web-build build/web] [--page-workers 2]

The tracked sources are copied to WORKDIR/src (the working tree is never touched)
and built once in WORKDIR/build; every test must pass there first. Then, for
each mutant, the one line is replaced, the build is brought up to date
incrementally, CTest runs with a per-test timeout (the tests of the mutated
source's program or module first, then the others) and stops at the first
failure, and the file is restored. A mutant is killed when the build or a
test fails. Each verdict gives the seconds it took.

A mutant of the page (a file under web/) is planted the same way in a copy
of the sources of its own, WORKDIR/page-src-K: the copy's tables of the
page's logic (tests/page, under node --test) run first; then the page is built from that
copy (web/build.mjs, with the programs and npm packages of the web build,
which it does not change) and tested in Chromium by the copy's
tests/browser/suite.mjs, which stops at its first failed check; the
unmutated page must pass there first. A page mutant's line `sections: a,b`
names the browser sections expected to catch it: they run first, then the
others, so a mutant is still judged by every section, and one caught
elsewhere is reported (NOTE), so that the line can be put right. A page mutant with a line
`test: oskeys ENGINE` is a slip only the operating system's keyboard shows
in that engine: it is tested instead by tests/browser/oskeys.mjs there,
under xvfb-run (which the browser stage runs unmutated). The page's mutants
run beside the others, as many at once as there are copies (--page-workers,
2). The run fails (exit 1) when a mutant survives that the table does not
mark equivalent, or when a mutant's text is not found exactly once; a
mutant marked equivalent that is killed is reported, so the mark can go.
With --skip-equivalent (as CI runs it) the mutants marked equivalent are not
planted: their survival decides nothing, and their texts are still checked.
"""

import argparse
import filecmp
import os
import queue
import re
import shutil
import subprocess
import sys
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TABLE = os.path.join(ROOT, "tools", "mutants.txt")


def read_table(path):
    """The mutants, in order: dicts with name, file, find, replace, equivalent, test and sections."""
    mutants = []
    current = None
    key = None
    with open(path, encoding="utf-8") as table:
        for line in table.read().split("\n"):
            if line.startswith("#"):
                continue
            header = re.match(r"^\[(.+)\]$", line)
            if header:
                current = {"name": header.group(1), "equivalent": None, "test": None, "sections": None}
                mutants.append(current)
                key = None
                continue
            field = re.match(r"^(file|find|replace|equivalent|test|sections): ?(.*)$", line)
            if field and current is not None:
                key = field.group(1)
                current[key] = field.group(2)
            elif key in ("find", "replace") and line:
                current[key] += "\n" + line  # a continuation line
    return mutants


def tracked_files():
    """The repository's files: git's list, or without git every file outside build/ and .git/."""
    if shutil.which("git") and os.path.isdir(os.path.join(ROOT, ".git")):
        # -z: names as they are, not quoted (a student's name in a fixture has letters outside ASCII).
        return subprocess.run(["git", "ls-files", "-z"], cwd=ROOT, check=True, capture_output=True,
                              text=True).stdout.split("\0")[:-1]
    files = []
    for directory, subdirectories, names in os.walk(ROOT):
        subdirectories[:] = [d for d in subdirectories if os.path.relpath(os.path.join(directory, d), ROOT)
                             not in ("build", ".git")]
        files += [os.path.relpath(os.path.join(directory, name), ROOT) for name in names]
    return sorted(files)


def run(command, cwd, timeout=None):
    return subprocess.run(command, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                          timeout=timeout)


# The tests most likely to catch a slip in each source: they run first, so
# that a mutant they catch is judged in seconds; one they let through is
# then run against all the others as well.
FIRST_TESTS = {
    "Lec8/eigpair.cpp": r"^(eigpair|students_test|trace_test|fault_injection_test|page\.exercise)",
    "Lec7/quadpanel.cpp": r"^(quadpanel|students_test|trace_test|fault_injection_test|page\.exercise)",
    "Lec4/rootstep.cpp": r"^(rootstep|students_test|trace_test|fault_injection_test|page\.exercise)",
    "common/": r"^(console_io_test|command_line_test|compare_test|reports_test|students_test|streams_test|"
               r"fault_injection_test|console_window_test|trace_test)",
}


def first_tests(source):
    """The regular expression of the tests to run first for a mutant of `source`, or None."""
    for prefix, pattern in FIRST_TESTS.items():
        if source.startswith(prefix):
            return pattern
    return None


def build_and_test(build, timeout, first=None):
    """None when everything passes, else what failed first. The tests matching
    `first` run before the others."""
    made = run(["cmake", "--build", build, "-j2"], build)
    if made.returncode != 0:
        return "the build"
    ctest = ["ctest", "-j2", "--timeout", str(timeout), "--stop-on-failure"]
    for selection in ([["-R", first], ["-E", first]] if first else [[]]):
        tested = run(ctest + selection, build)
        if tested.returncode != 0:
            failed = re.findall(r"^\s+\d+ - (\S+).*\((?:Failed|Timeout|SEGFAULT|Subprocess aborted|Not Run|.+)\)$",
                                tested.stdout, re.MULTILINE)
            return failed[0] if failed else "ctest"
    return None


def page_tables(source, module):
    """The tables of tests/page that may catch a slip in `module` (a path under web/): those that import it,
    directly or through other modules of web/src, first; then the others. Either list may be empty."""
    src = os.path.join(source, "web", "src")
    imports = {}
    for name in os.listdir(src):
        if name.endswith(".js"):
            with open(os.path.join(src, name), encoding="utf-8") as text:
                imports[name] = set(re.findall(r"""(?:from\s+|import\s*\(\s*)'\./([\w.-]+)'""", text.read()))
    users = {os.path.basename(module)} if module.startswith("web/src/") else set()
    grown = True
    while grown:
        grown = False
        for name, used in imports.items():
            if name not in users and used & users:
                users.add(name)
                grown = True
    first, rest = [], []
    tables = os.path.join(source, "tests", "page")
    for name in sorted(os.listdir(tables)):
        if name.endswith(".test.mjs"):
            with open(os.path.join(tables, name), encoding="utf-8") as text:
                used = set(re.findall(r"web/src/([\w.-]+)", text.read()))
            (first if used & users else rest).append(os.path.join(tables, name))
    return first, rest


def run_tables(source, web_build, tables):
    """None when the tables pass under node --test, else which failed."""
    if not tables:
        return None
    done = subprocess.run(["node", "--test"] + tables, cwd=source, timeout=120, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True,
                          env=dict(os.environ, NUMEX_NODE_MODULES=os.path.join(web_build, "npm", "node_modules")))
    if done.returncode == 0:
        return None
    failed = re.search(r"^not ok \d+ - (.{0,100})", done.stdout, re.MULTILINE)
    return "page tables: %s" % (failed.group(1) if failed else "failed")


def page_test(source, web_build, version, test=None, sections=None, module=""):
    """None when the page built from `source` (into `source`-out) passes its tables under node --test
    and its tests in Chromium (or, with `test` "oskeys ENGINE", typing through the X server's keyboard in that
    engine), else what failed. The tables of `module` (the mutated file) run first, then the browser sections
    `sections` (a,b) alone; only a mutant that these let through is held against every other table and section,
    so that the table's guesses save time and never decide a verdict."""
    own, other = page_tables(source, module)
    failed = run_tables(source, web_build, own if module else own + other)
    if failed is not None:
        return failed
    out = source + "-out"
    modules = os.path.join(web_build, "npm", "node_modules")
    made = run(["node", os.path.join(source, "web", "build.mjs"), "--web", os.path.join(source, "web"),
                "--programs", web_build, "--modules", modules, "--manual", os.path.join(web_build, "man-html"),
                "--examples", os.path.join(source, "examples"), "--version", version, "--out", out], source)
    if made.returncode != 0:
        return "the page's build"
    if test is not None:
        engine = test.split()[1]
        typed = run(["xvfb-run", "-a", "-s", "-screen 0 1600x1200x24", "env", "LANG=C.UTF-8", "node",
                     os.path.join(source, "tests", "browser", "oskeys.mjs"), "--engine", engine,
                     "--site", os.path.join(out, "site"), "--modules", modules, "--fail-fast", "1"], source,
                    timeout=300)
        if typed.returncode == 0:
            return run_tables(source, web_build, other) if module else None
        failed = re.search(r"^FAIL (.{0,100})", typed.stdout, re.MULTILINE)
        return "browser.oskeys.%s: %s" % (engine, failed.group(1) if failed else "failed")
    suite = ["node", os.path.join(source, "tests", "browser", "suite.mjs"), "--engine", "chromium",
             "--site", os.path.join(out, "site"), "--one-file", os.path.join(out, "numex-%s.html" % version),
             "--modules", modules, "--fail-fast", "1"]

    def browser(selection):
        try:
            tested = run(suite + selection, source, timeout=600)
        except subprocess.TimeoutExpired:
            return "browser.chromium (timeout)"
        if tested.returncode == 0:
            return None
        failed = re.search(r"^FAIL (.{0,100})", tested.stdout, re.MULTILINE)
        where = re.search(r"^failed in section (\S+)", tested.stdout, re.MULTILINE)
        named = selection[1] if selection and selection[0] == "--only" else None
        return "browser.chromium [%s]: %s" % (where.group(1) if where else named or "after the sections",
                                              failed.group(1) if failed else "failed")

    if sections:
        failed = browser(["--only", sections])
        if failed is not None:
            return failed
    if module:
        failed = run_tables(source, web_build, other)
        if failed is not None:
            return failed
    return browser(["--first", sections] if sections else [])


def copy_tracked(source):
    for item in tracked_files():
        target = os.path.join(source, item)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        if not os.path.exists(target) or not filecmp.cmp(os.path.join(ROOT, item), target, shallow=False):
            shutil.copy2(os.path.join(ROOT, item), target)


def plant_and_test(mutant, source, test):
    """The verdict of `test()` with `mutant` planted in the copy at `source`, or
    a string starting "TABLE" when its text is not found there exactly once."""
    path = os.path.join(source, mutant["file"])
    with open(path, encoding="utf-8") as original:
        text = original.read()
    if text.count(mutant["find"]) != 1:
        return "TABLE %s: the text to replace occurs %d times in %s" % (
            mutant["name"], text.count(mutant["find"]), mutant["file"])
    with open(path, "w", encoding="utf-8") as planted:
        planted.write(text.replace(mutant["find"], mutant["replace"]))
    try:
        return test()
    finally:
        with open(path, "w", encoding="utf-8") as restored:
            restored.write(text)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--workdir", default=os.path.join(ROOT, "build", "mutate"))
    parser.add_argument("--web-build", default=os.path.join(ROOT, "build", "web"),
                        help="the web build whose programs and npm packages the page mutants use")
    parser.add_argument("--timeout", type=int, default=20, help="seconds per test")
    parser.add_argument("--only", action="append", metavar="NAME", help="plant only these mutants")
    parser.add_argument("--page-workers", type=int, default=2,
                        help="copies of the page in which its mutants are tested at once")
    parser.add_argument("--skip-equivalent", action="store_true",
                        default=os.environ.get("NUMEX_MUTATE_SKIP_EQUIVALENT") == "1",
                        help="do not plant the mutants marked equivalent (their survival decides nothing; planting "
                             "them only tells whether a test has come to catch one); NUMEX_MUTATE_SKIP_EQUIVALENT=1 too")
    args = parser.parse_args()
    started = time.monotonic()

    source = os.path.join(args.workdir, "src")
    build = os.path.join(args.workdir, "build")
    copy_tracked(source)
    configured = run(["cmake", "-S", source, "-B", build, "-DCMAKE_BUILD_TYPE=Release"], args.workdir)
    if configured.returncode != 0:
        print(configured.stdout)
        return 1
    baseline = build_and_test(build, args.timeout)
    if baseline is not None:
        print("mutate: the unmutated sources fail at %s; nothing to measure" % baseline)
        return 1

    mutants = read_table(TABLE)
    if args.only:
        mutants = [m for m in mutants if m["name"] in args.only]
    skipped = [m for m in mutants if args.skip_equivalent and m["equivalent"] is not None]
    mutants = [m for m in mutants if m not in skipped]
    for mutant in skipped:
        print("equivalent %s: not planted (--skip-equivalent): %s" % (mutant["name"], mutant["equivalent"]))
    # Even a mutant not planted must still name its text exactly once.
    stale = []
    for mutant in skipped:
        with open(os.path.join(ROOT, mutant["file"]), encoding="utf-8") as text:
            if text.read().count(mutant["find"]) != 1:
                stale.append(mutant["name"])
                print("TABLE %s: the text to replace does not occur exactly once in %s" % (mutant["name"],
                                                                                         mutant["file"]))
    version = re.search(r"project\(numex VERSION (\S+)", open(os.path.join(ROOT, "CMakeLists.txt")).read()).group(1)
    page_mutants = [m for m in mutants if m["file"].startswith("web/")]
    if page_mutants and not os.path.isdir(os.path.join(args.web_build, "npm", "node_modules")):
        print("mutate: the page's mutants need the web build in %s (cmake --workflow --preset web)" % args.web_build)
        return 1
    counts = {"problems": 0, "killed": 0, "survived": 0, "equivalent": 0}
    lock = threading.Lock()

    def judge(mutant, test, source):
        begun = time.monotonic()
        verdict = plant_and_test(mutant, source, test)
        seconds = "(%.0f s)" % (time.monotonic() - begun)
        with lock:
            if verdict is not None and verdict.startswith("TABLE"):
                print(verdict)
                counts["problems"] += 1
            elif mutant["equivalent"] is not None:
                counts["equivalent"] += 1
                if verdict is None:
                    print("equivalent %s %s (survives: %s)" % (mutant["name"], seconds, mutant["equivalent"]))
                else:
                    print("NOTE %s is marked equivalent but %s catches it: remove the mark" % (mutant["name"], verdict))
            elif verdict is None:
                counts["survived"] += 1
                counts["problems"] += 1
                print("SURVIVED %s %s: %s: %r -> %r" % (mutant["name"], seconds, mutant["file"], mutant["find"],
                                                       mutant["replace"]))
            else:
                counts["killed"] += 1
                print("killed %s %s by %s" % (mutant["name"], seconds, verdict))
                where = re.match(r"browser\.chromium \[(\S+)\]", verdict)
                if mutant["sections"] and where and where.group(1) not in mutant["sections"].split(","):
                    print("NOTE %s is caught by section %s, not by its sections: %s" % (
                        mutant["name"], where.group(1), mutant["sections"]))
            sys.stdout.flush()

    queue_seconds = {}

    # The page's mutants run beside the others, in copies of their own,
    # several at once: their tests mostly wait on the browser (a timeout, the
    # next frame), while the others keep the cores busy building and testing.
    def page_queues():
        if not page_mutants:
            return
        begun = time.monotonic()
        sources = [os.path.join(args.workdir, "page-src-%d" % k) for k in range(1, max(1, args.page_workers) + 1)]
        for page_source in sources:
            copy_tracked(page_source)
        # CI's browser stage has just held the unmutated page against every browser test
        # (NUMEX_MUTATE_PAGE_PROVEN=1): the page's baseline is not run again here.
        proven = os.environ.get("NUMEX_MUTATE_PAGE_PROVEN") == "1"
        baseline = run_tables(sources[0], args.web_build, sum(page_tables(sources[0], ""), [])) if proven else \
            page_test(sources[0], args.web_build, version)
        if baseline is not None:
            with lock:
                print("mutate: the unmutated page fails at %s; its mutants were not planted" % baseline)
                counts["problems"] += 1
            return
        pending = queue.Queue()
        for mutant in page_mutants:
            pending.put(mutant)

        def work(page_source):
            while True:
                try:
                    mutant = pending.get_nowait()
                except queue.Empty:
                    return
                judge(mutant, lambda: page_test(page_source, args.web_build, version, mutant["test"],
                                                mutant["sections"], mutant["file"]), page_source)

        workers = [threading.Thread(target=work, args=(page_source,)) for page_source in sources]
        for worker in workers:
            worker.start()
        for worker in workers:
            worker.join()
        queue_seconds["page"] = time.monotonic() - begun

    beside = threading.Thread(target=page_queues)
    beside.start()
    begun = time.monotonic()
    for mutant in mutants:
        if not mutant["file"].startswith("web/"):
            judge(mutant, lambda: build_and_test(build, args.timeout, first_tests(mutant["file"])), source)
    queue_seconds["programs"] = time.monotonic() - begun
    beside.join()
    build_and_test(build, args.timeout)  # leave the work build unmutated
    print("mutate: the programs' mutants took %.0f s, the page's %.0f s beside them" % (
        queue_seconds["programs"], queue_seconds.get("page", 0)))
    print("mutate: %d killed / %d not equivalent, %d survived, %d marked equivalent (%d of them not planted), %.0f s" % (
        counts["killed"], counts["killed"] + counts["survived"], counts["survived"], counts["equivalent"] + len(skipped),
        len(skipped), time.monotonic() - started))
    return 1 if counts["problems"] or stale else 0


if __name__ == "__main__":
    sys.exit(main())
