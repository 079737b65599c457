#!/usr/bin/env python3
"""Writes one of the package's texts for Windows users: the version filled in for
@VERSION@, each title's underline (a line of = or - under it) made as long as the title,
and CR LF line ends.

    package_text.py SOURCE TARGET VERSION
"""
import re
import sys

UNDERLINE = re.compile(r"^(=|-)\1{2,}$")


def package_text(text, version):
    lines = text.replace("@VERSION@", version).split("\n")
    for i in range(1, len(lines)):
        title = lines[i - 1]
        if UNDERLINE.match(lines[i]) and title.strip() and not UNDERLINE.match(title):
            lines[i] = lines[i][0] * len(title)
    return "\r\n".join(lines)


def main(argv):
    if len(argv) != 4:
        sys.exit("usage: package_text.py SOURCE TARGET VERSION")
    with open(argv[1], encoding="utf-8", newline="") as source:
        text = source.read()
    with open(argv[2], "w", encoding="utf-8", newline="") as target:
        target.write(package_text(text, argv[3]))


if __name__ == "__main__":
    main(sys.argv)
