#!/usr/bin/env python3
"""Python's email package decoding the corpus, in the peer benchmarks' row format.

    bench_python.py CORPUS [--cp1251] [--only make_header,manual] [--out PREFIX]

Every whole line ("Name: value") is decoded as unstructured text; out = characters (with
--cp1251: the Windows-1251 bytes of str.encode('cp1251', 'replace') of each result).
  make_header  str(make_header(decode_header(line)))
  manual       decode_header(line), each piece decoded by its charset and joined
Best of 5 by time.perf_counter; --out PREFIX writes PREFIX.<variant>.txt in UTF-8.
"""
import sys
import time
from email.header import decode_header, make_header

RUNS = 5


def by_make_header(line):
    return str(make_header(decode_header(line)))


def by_hand(line):
    parts = []
    for data, charset in decode_header(line):
        if isinstance(data, str):
            parts.append(data)
        else:
            parts.append(data.decode(charset or "ascii", "replace"))
    return "".join(parts)


VARIANTS = {"make_header": by_make_header, "manual": by_hand}


def row(name, lines, size, out, best):
    print("%-34s lines=%d in_bytes=%d out=%d best=%.4fs %13.0f lines/s %10.2f MB/s"
          % (name, len(lines), size, out, best, len(lines) / best, size / 1e6 / best),
          flush=True)


def main(argv):
    path, cp1251, only, prefix = "corpus.txt", False, list(VARIANTS), None
    args = iter(argv[1:])
    for a in args:
        if a == "--cp1251":
            cp1251 = True
        elif a == "--only":
            only = next(args).split(",")
        elif a == "--out":
            prefix = next(args)
        else:
            path = a
    with open(path, "rb") as f:
        data = f.read()
    lines = data.decode("latin-1").split("\n")
    if lines and lines[-1] == "":
        lines.pop()

    for name in only:
        decode = VARIANTS[name]
        best, out = float("inf"), 0
        for _ in range(RUNS):
            start = time.perf_counter()
            if cp1251:
                out = sum(len(decode(line).encode("cp1251", "replace")) for line in lines)
            else:
                out = sum(len(decode(line)) for line in lines)
            best = min(best, time.perf_counter() - start)
        row("python %s%s" % (name, "+cp1251" if cp1251 else ""), lines, len(data), out, best)
        if prefix:
            with open("%s.%s.txt" % (prefix, name), "w", encoding="utf-8") as f:
                for line in lines:
                    f.write(decode(line) + "\n")


if __name__ == "__main__":
    main(sys.argv)
