#!/usr/bin/env python3
"""Line and branch coverage of the three programs and the shared console_io.

    cmake --workflow --preset coverage && python3 tools/coverage.py

Reads the gcov data that the coverage build's tests left in build/coverage
(through gcovr), prints the summary, writes a browsable report to
build/coverage/html/index.html, and lists every branch that no test takes.
Each such branch must be named, with its reason, in docs/DEVELOPING.md's table
under "Branches no test takes" (file, the source line's text, reason); an untaken
branch that is not there fails the run, and so does a listed one that tests
now take (the list must shrink with the code).
"""

import json
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, "build", "coverage")
FILTERS = ["--filter", os.path.join(ROOT, "Lec"), "--filter", os.path.join(ROOT, "common")]
OPTIONS = ["-r", ROOT, *FILTERS, "--exclude-throw-branches", "--exclude-unreachable-branches"]


def gcovr(*arguments):
    done = subprocess.run(["gcovr", *OPTIONS, *arguments, BUILD], check=True, capture_output=True, text=True,
                          cwd=BUILD)
    return done.stdout


def listed_exceptions():
    """(file, source text) pairs from the guide's table of untaken branches."""
    with open(os.path.join(ROOT, "docs", "DEVELOPING.md"), encoding="utf-8") as readme:
        text = readme.read()
    section = text.split("### Branches no test takes", 1)[1].split("\n#", 1)[0]
    rows = re.findall(r"^\| `([^`]+)` \| `(.+?)` \| .+ \|$", section, re.MULTILINE)
    return set(rows)


def main():
    print(gcovr(), end="")      # lines
    print(gcovr("-b"), end="")  # branches
    os.makedirs(os.path.join(BUILD, "html"), exist_ok=True)
    gcovr("--html-details", os.path.join(BUILD, "html", "index.html"))
    print("report: %s" % os.path.relpath(os.path.join(BUILD, "html", "index.html"), ROOT))

    untaken = set()
    summary = os.path.join(BUILD, "coverage.json")
    gcovr("--json", summary)
    with open(summary, encoding="utf-8") as data:
        files = json.load(data)["files"]
    for entry in files:
        with open(os.path.join(ROOT, entry["file"]), encoding="utf-8") as source:
            lines = source.read().split("\n")
        for line in entry["lines"]:
            if any(branch["count"] == 0 for branch in line["branches"]):
                untaken.add((entry["file"], lines[line["line_number"] - 1].strip()))

    allowed = listed_exceptions()
    status = 0
    for file, text in sorted(untaken - allowed):
        print("UNTAKEN branch not listed in docs/DEVELOPING.md: %s: %s" % (file, text))
        status = 1
    for file, text in sorted(allowed - untaken):
        print("LISTED in the README but now taken (remove it): %s: %s" % (file, text))
        status = 1
    print("coverage: %d untaken branch lines, %d listed as exceptions" % (len(untaken), len(allowed)))
    return status


if __name__ == "__main__":
    sys.exit(main())
