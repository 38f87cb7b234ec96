#!/usr/bin/env python3
"""Assembles the static site from its parts and measures what it weighs.

    build_site.py --web web --programs DIR --packages DIR/node_modules
                  --manual DIR --examples examples --version X.Y.Z
                  --site OUT [--budget 307200] [--first-visit FILE.json]

The site is:

    index.html, style.css, src/*.js   the page (web/), with the version filled in
    programs/NAME.js, NAME.wasm       the three programs
    vendor/                           only the files the page uses of its npm
                                      packages, with their licences
    examples/NAME.in                  the inputs of examples/
    man/NAME.html                     the manual pages

Every file's size is printed as it is and gzip-compressed; the files a first
visit loads (the page, its modules and style sheets, the terminal and the
default program) are added up, and the build fails when they come to more
than the budget. The chart library and the other programs load only when
they are used. The list of a first visit's files is written as JSON for the
browser test, which checks it against the requests the page really makes.
"""

import argparse
import glob
import gzip
import json
import os
import shutil
import sys

PROGRAMS = ["eigpair", "quadpanel", "rootstep"]
DEFAULT_PROGRAM = "eigpair"

# What the page takes from each npm package: (file in the package, name in vendor/).
VENDOR = [
    ("@xterm/xterm/lib/xterm.mjs", "xterm.js"),
    ("@xterm/xterm/css/xterm.css", "xterm.css"),
    ("@xterm/xterm/LICENSE", "LICENSE.xterm"),
    ("@xterm/addon-fit/lib/addon-fit.mjs", "addon-fit.js"),
    ("@xterm/addon-fit/LICENSE", "LICENSE.addon-fit"),
    ("uplot/dist/uPlot.min.css", "uplot.css"),
    ("uplot/LICENSE", "LICENSE.uplot"),
]
# uPlot's minified build is a script that defines one variable; one line
# turns it into the module that the page imports when it first draws.
UPLOT_SCRIPT = "uplot/dist/uPlot.iife.min.js"


def copy(source, target):
    os.makedirs(os.path.dirname(target), exist_ok=True)
    shutil.copyfile(source, target)


def first_visit_files():
    page = ["index.html", "style.css", "vendor/xterm.css", "vendor/uplot.css", "vendor/xterm.js",
            "vendor/addon-fit.js"]
    modules = ["src/%s.js" % name for name in ("page", "runner", "terminal", "input", "plot", "link", "examples")]
    program = ["programs/%s.js" % DEFAULT_PROGRAM, "programs/%s.wasm" % DEFAULT_PROGRAM]
    return page + modules + program


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    for option in ("web", "programs", "packages", "manual", "examples", "version", "site"):
        parser.add_argument("--" + option, required=True)
    parser.add_argument("--budget", type=int, default=300 * 1024)
    parser.add_argument("--first-visit", help="write the list of a first visit's files here")
    args = parser.parse_args()

    site = args.site
    if os.path.isdir(site):
        shutil.rmtree(site)
    with open(os.path.join(args.web, "index.html"), encoding="utf-8") as page:
        html = page.read().replace("@PROJECT_VERSION@", args.version)
    os.makedirs(site)
    with open(os.path.join(site, "index.html"), "w", encoding="utf-8") as page:
        page.write(html)
    copy(os.path.join(args.web, "style.css"), os.path.join(site, "style.css"))
    for module in sorted(glob.glob(os.path.join(args.web, "src", "*.js"))):
        copy(module, os.path.join(site, "src", os.path.basename(module)))
    for program in PROGRAMS:
        for suffix in (".js", ".wasm"):
            copy(os.path.join(args.programs, program + suffix), os.path.join(site, "programs", program + suffix))
        copy(os.path.join(args.manual, program + ".html"), os.path.join(site, "man", program + ".html"))
        copy(os.path.join(args.examples, program + ".in"), os.path.join(site, "examples", program + ".in"))
    for source, name in VENDOR:
        copy(os.path.join(args.packages, source), os.path.join(site, "vendor", name))
    with open(os.path.join(args.packages, UPLOT_SCRIPT), encoding="utf-8") as script:
        module = script.read().rstrip("\n") + "\nexport default uPlot;\n"
    with open(os.path.join(site, "vendor", "uplot.js"), "w", encoding="utf-8") as target:
        target.write(module)

    first = first_visit_files()
    sizes = {}
    for directory, _, names in os.walk(site):
        for name in names:
            path = os.path.join(directory, name)
            with open(path, "rb") as data:
                raw = data.read()
            sizes[os.path.relpath(path, site)] = (len(raw), len(gzip.compress(raw, 9, mtime=0)))
    missing = [name for name in first if name not in sizes]
    if missing:
        print("site: a first visit needs files the site lacks: %s" % ", ".join(missing))
        return 1
    print("%-28s %10s %10s" % ("site file", "bytes", "gzip -9"))
    for name in sorted(sizes):
        print("%-28s %10d %10d%s" % (name, sizes[name][0], sizes[name][1], "  first visit" if name in first else ""))
    total = sum(sizes[name][1] for name in first)
    whole = sum(size[1] for size in sizes.values())
    print("site: a first visit loads %d files, %d bytes compressed (%.1f KiB; budget %.0f KiB); the whole site "
          "is %d bytes compressed" % (len(first), total, total / 1024, args.budget / 1024, whole))
    if args.first_visit:
        with open(args.first_visit, "w", encoding="utf-8") as listing:
            json.dump({"files": first, "compressed_bytes": total}, listing, indent=1)
    if total > args.budget:
        print("site: a first visit is over the budget")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
