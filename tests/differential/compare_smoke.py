#!/usr/bin/env python3
"""Smoke test of the tree comparison's driver: 200 generated cases, each answered by one
well-formed line, in order; the same seed makes the same cases and the same lines, and the
cases reach both translators and more than one result."""
import argparse
import os
import re
import subprocess
import sys

HASH = r"\d+:[0-9a-f]{16}"
TEXT = r"[!-~]+"
LINE = re.compile(
    r"(?P<case>\d+) r=(?P<r>-?\d+) cleared=(-|-?\d+) status=(-|%s) code=(-|-?\d+) "
    r"out=(-|%s) box=(?P<box>\d+) boxtext=%s type=(-|[^ /]*/[^ /]*/[^ /]*) opts=%s$"
    % (TEXT, HASH, HASH, TEXT))
COUNT = 200


def run(args, seed):
    cases = subprocess.run([sys.executable, args.cases, "--seed", str(seed), "--count",
                            str(COUNT)], check=True, capture_output=True).stdout
    lines = subprocess.run([args.driver, "--work", args.work], input=cases, check=True,
                           capture_output=True).stdout.decode("ascii").splitlines()
    return cases, lines


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--driver", required=True)
    parser.add_argument("--cases", required=True, help="tools/compare_cases.py")
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)

    cases, lines = run(args, 7)
    failures = []
    if len(lines) != COUNT:
        failures.append("%d lines for %d cases" % (len(lines), COUNT))
    matches = [LINE.match(line) for line in lines]
    for n, (line, match) in enumerate(zip(lines, matches)):
        if match is None or int(match["case"]) != n:
            failures.append("line %d is not case %d's line: %r" % (n, n, line))
    results = {m["r"] for m in matches if m}
    if not {"0", "2"} <= results:
        failures.append("the results were only %s" % sorted(results))
    if not any(m and m["box"] != "0" for m in matches):
        failures.append("no case put a subject into the subject box")
    for translator in (b"translator 1\n1\n", b"translator 1\n2\n"):
        if translator not in cases:
            failures.append("no case for %r" % translator)

    again_cases, again = run(args, 7)
    if again_cases != cases or again != lines:
        failures.append("one seed made other cases or other lines the second time")
    other_cases, _ = run(args, 8)
    if other_cases == cases:
        failures.append("another seed made the same cases")

    for failure in failures:
        print("compare_smoke: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
