#!/usr/bin/env python3
"""Packs a folder into a .zip or .tar.gz that unpacks into that one folder,
with the same bytes for the same files: names sorted, every time set to the
given epoch, owners 0, modes 0644 (0755 for programs and folders).

    tools/archive.py zip|tar.gz ARCHIVE PARENT FOLDER [--epoch SECONDS]

ARCHIVE holds PARENT/FOLDER and everything below it, under FOLDER/.
"""

import argparse
import gzip
import io
import os
import sys
import tarfile
import time
import zipfile


def members(parent, folder):
    """(path on disk, name in the archive) of every file and folder, sorted."""
    found = [(os.path.join(parent, folder), folder + "/")]
    for directory, subdirectories, names in os.walk(os.path.join(parent, folder)):
        subdirectories.sort()
        for name in sorted(subdirectories) + sorted(names):
            path = os.path.join(directory, name)
            found.append((path, os.path.relpath(path, parent) + ("/" if os.path.isdir(path) else "")))
    return sorted(found, key=lambda member: member[1])


def mode(path):
    return 0o755 if os.path.isdir(path) or os.access(path, os.X_OK) or path.endswith(".exe") else 0o644


def write_zip(archive, listed, epoch):
    stamp = time.gmtime(max(epoch, 315532800))[:6]  # zip cannot go before 1980
    with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as packed:
        for path, name in listed:
            info = zipfile.ZipInfo(name, stamp)
            info.external_attr = (mode(path) | (0o040000 if name.endswith("/") else 0o100000)) << 16
            info.create_system = 3  # Unix, so that the modes count
            if name.endswith("/"):
                packed.writestr(info, b"")
            else:
                info.compress_type = zipfile.ZIP_DEFLATED
                with open(path, "rb") as data:
                    packed.writestr(info, data.read())


def write_tar_gz(archive, listed, epoch):
    buffer = io.BytesIO()
    with tarfile.open(fileobj=buffer, mode="w", format=tarfile.PAX_FORMAT) as packed:
        for path, name in listed:
            info = packed.gettarinfo(path, name.rstrip("/"))
            info.mtime, info.uid, info.gid, info.uname, info.gname, info.mode = epoch, 0, 0, "", "", mode(path)
            if info.isfile():
                with open(path, "rb") as data:
                    packed.addfile(info, data)
            else:
                packed.addfile(info)
    with open(archive, "wb") as target:
        with gzip.GzipFile(fileobj=target, mode="wb", compresslevel=9, mtime=0, filename="") as compressed:
            compressed.write(buffer.getvalue())


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("kind", choices=["zip", "tar.gz"])
    parser.add_argument("archive")
    parser.add_argument("parent")
    parser.add_argument("folder")
    parser.add_argument("--epoch", type=int, default=int(os.environ.get("SOURCE_DATE_EPOCH", "0")))
    args = parser.parse_args()
    listed = members(args.parent, args.folder)
    (write_zip if args.kind == "zip" else write_tar_gz)(args.archive, listed, args.epoch)
    print("%s: %d entries" % (args.archive, len(listed)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
