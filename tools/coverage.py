#!/usr/bin/env python3
"""Line and branch coverage of the three programs and the shared console_io.

    cmake --workflow --preset coverage && python3 tools/coverage.py

Reads the gcov data that the coverage build's tests left in build/coverage
(through gcovr), prints the summary, writes a browsable report to
build/coverage/html/index.html, and lists every line and branch that no test
takes. There must be none: each one fails the run.
"""

import json
import os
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


def main():
    print(gcovr(), end="")      # lines
    print(gcovr("-b"), end="")  # branches
    os.makedirs(os.path.join(BUILD, "html"), exist_ok=True)
    gcovr("--html-details", os.path.join(BUILD, "html", "index.html"))
    print("report: %s" % os.path.relpath(os.path.join(BUILD, "html", "index.html"), ROOT))

    untaken = []
    summary = os.path.join(BUILD, "coverage.json")
    gcovr("--json", summary)
    with open(summary, encoding="utf-8") as data:
        files = json.load(data)["files"]
    for entry in files:
        with open(os.path.join(ROOT, entry["file"]), encoding="utf-8") as source:
            lines = source.read().split("\n")
        for line in entry["lines"]:
            text = lines[line["line_number"] - 1].strip()
            if line["count"] == 0 and not line.get("gcovr/noncode", False):
                untaken.append("%s:%d: a line no test runs: %s" % (entry["file"], line["line_number"], text))
            elif any(branch["count"] == 0 for branch in line["branches"]):
                untaken.append("%s:%d: a branch no test takes: %s" % (entry["file"], line["line_number"], text))
    for problem in untaken:
        print("UNTAKEN %s" % problem)
    print("coverage: %d lines with a line or branch that no test takes" % len(untaken))
    return 1 if untaken else 0


if __name__ == "__main__":
    sys.exit(main())
