#!/usr/bin/env python3
"""Runs every command that the README and the developer's guide show.

    tools/doc_commands.py [--list] README.md docs/DEVELOPING.md

A command is a line of a ```sh code block (a trailing backslash joins the
next line), or the first cell of a table whose first column is headed
"command". For each one, in the order they appear:

  - a command that .ci/run runs as written is left to that stage of CI;
  - a command named in NOT_RUN below is listed with the reason;
  - every other command is run here, with bash from the top of the
    repository, and must succeed.

Afterwards the working tree must be as clean as before: a command shown in
the documents must not change tracked files. With --list nothing is run.
Exits 1 when a command fails or dirties the tree.
"""

import argparse
import os
import re
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Commands CI cannot run as written, and why (prefixes).
NOT_RUN = {
    "python3 -m http.server": "it serves until stopped; the browser tests serve the site the same way on a free port",
    "bash .ci/run": "it is CI itself",
}


def commands(path):
    """(line number, command) of every sh block line and every table command cell."""
    found = []
    lines = open(path, encoding="utf-8").read().split("\n")
    in_sh = False
    table_of_commands = False
    pending = ""
    for number, line in enumerate(lines, 1):
        stripped = line.strip()
        if stripped.startswith("```"):
            in_sh = not in_sh and stripped == "```sh"
            continue
        if in_sh:
            if stripped and not stripped.startswith("#"):
                if stripped.endswith("\\"):
                    pending += stripped[:-1] + " "
                    continue
                found.append((number, pending + stripped))
                pending = ""
            continue
        if stripped.startswith("|"):
            cells = [cell.strip() for cell in stripped.strip("|").split("|")]
            if cells and cells[0].lower() == "command":
                table_of_commands = True
            elif table_of_commands and re.fullmatch(r"`[^`]+`", cells[0]):
                found.append((number, cells[0][1:-1]))
        else:
            table_of_commands = False
    return found


def ci_commands():
    """Every line of .ci/run, with its white space squeezed and a trailing && dropped."""
    text = open(os.path.join(ROOT, ".ci", "run"), encoding="utf-8").read()
    return {re.sub(r"\s*&&$", "", " ".join(line.split())) for line in text.split("\n")}


def tree_state():
    done = subprocess.run(["git", "status", "--porcelain", "--untracked-files=no"], cwd=ROOT,
                          capture_output=True, text=True)
    return done.stdout if done.returncode == 0 else None


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--list", action="store_true", help="only say what would be done with each command")
    parser.add_argument("documents", nargs="+")
    args = parser.parse_args()
    in_ci = ci_commands()
    before = tree_state()
    failures = 0
    counts = {"CI stage": 0, "not run": 0, "ran": 0}
    for document in args.documents:
        for number, command in commands(os.path.join(ROOT, document)):
            where = "%s:%d" % (document, number)
            reason = next((why for prefix, why in NOT_RUN.items() if command.startswith(prefix)), None)
            if " ".join(command.split()) in in_ci:
                counts["CI stage"] += 1
                print("%-28s run by its stage of .ci/run: %s" % (where, command))
            elif reason:
                counts["not run"] += 1
                print("%-28s NOT RUN (%s): %s" % (where, reason, command))
            elif args.list:
                print("%-28s would run: %s" % (where, command))
            else:
                started = time.monotonic()
                done = subprocess.run(["bash", "-c", command], cwd=ROOT, stdout=subprocess.PIPE,
                                      stderr=subprocess.STDOUT, text=True)
                counts["ran"] += 1
                verdict = "ok" if done.returncode == 0 else "FAILED (status %d)" % done.returncode
                print("%-28s %s in %.0f s: %s" % (where, verdict, time.monotonic() - started, command))
                if done.returncode != 0:
                    failures += 1
                    print(done.stdout[-3000:])
    after = tree_state()
    if before is not None and after != before:
        print("the commands changed tracked files:\n%s" % after)
        failures += 1
    print("doc commands: %d run here, %d run by their CI stage, %d not run (listed), %d failed" % (
        counts["ran"], counts["CI stage"], counts["not run"], failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
