#!/usr/bin/env python3
"""Writes a zip of every file in a folder so that the same files always give the same bytes.

Usage: make_zip.py OUTPUT.zip FOLDER

Nothing of the file system goes in but the names and contents: entries are sorted by
name, each carries one fixed date and the same permissions, and the compression level
is fixed. The zip is written beside OUTPUT and renamed into place, so a failed run
leaves no partial package.
"""
import os
import sys
import zipfile

# The earliest date a zip entry can hold; nothing about the build machine.
FIXED_DATE = (1980, 1, 1, 0, 0, 0)
# A regular file, rw-r--r--, in the Unix attribute half of the external attributes.
FILE_ATTRIBUTES = (0o100644 << 16)


def package_names(folder):
    names = []
    for root, _, files in os.walk(folder):
        for name in files:
            path = os.path.join(root, name)
            names.append(os.path.relpath(path, folder).replace(os.sep, "/"))
    return sorted(names)


def write_zip(output, folder):
    partial = output + ".partial"
    with zipfile.ZipFile(partial, "w") as archive:
        for name in package_names(folder):
            entry = zipfile.ZipInfo(name, date_time=FIXED_DATE)
            entry.compress_type = zipfile.ZIP_DEFLATED
            entry.create_system = 3  # Unix, so the attributes above are read as such
            entry.external_attr = FILE_ATTRIBUTES
            with open(os.path.join(folder, name), "rb") as source:
                archive.writestr(entry, source.read(), compresslevel=9)
    os.replace(partial, output)


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: make_zip.py OUTPUT.zip FOLDER\n")
        return 2
    write_zip(argv[1], argv[2])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
