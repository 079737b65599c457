#!/usr/bin/env python3
"""Writes decode/mac_cyrillic.h: Mac Cyrillic (x-mac-cyrillic, x-mac-ukrainian) onto
Windows-1251, and the kind of each of its characters for the raw-charset detector, from
Python's mac_cyrillic and cp1251 codecs and its Unicode database.

    python3 tools/make_mac_cyrillic.py [-o FILE]     # write it (default: decode/mac_cyrillic.h)
    python3 tools/make_mac_cyrillic.py --check FILE  # exit 1 unless FILE is what it would write

Bytes 0x80-0xFF become runs {first, last, target}: consecutive bytes onto consecutive
Windows-1251 bytes. A character Windows-1251 lacks (the mathematical signs, the pound
sign, the florin) becomes "?", as the UTF-8 converter writes such characters. Letters are
Unicode's L categories; marks its P and Z categories (punctuation and spaces).
"""
import argparse
import os
import sys
import unicodedata

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT = os.path.join(HERE, "..", "decode", "mac_cyrillic.h")


def characters():
    return [bytes([b]).decode("mac_cyrillic") for b in range(0x80, 0x100)]


def target(ch):
    try:
        return ch.encode("cp1251")[0]
    except UnicodeEncodeError:
        return ord("?")


def shown(ch):
    """The character itself, or its name when it shows as nothing."""
    return unicodedata.name(ch).lower() if unicodedata.category(ch)[0] == "Z" else ch


def runs(chars):
    out = []
    for i, ch in enumerate(chars):
        b, t = 0x80 + i, target(ch)
        last = out[-1] if out else None
        if last and last[1] == b - 1 and last[2] + (b - last[0]) == t and t != ord("?"):
            last[1] = b
        else:
            out.append([b, b, t])
    return out


def ranges(chars, keep):
    out = []
    for i, ch in enumerate(chars):
        if not keep(unicodedata.category(ch)):
            continue
        b = 0x80 + i
        if out and out[-1][1] == b - 1:
            out[-1][1] = b
        else:
            out.append([b, b])
    return out


def header():
    chars = characters()
    out = ["// Mac Cyrillic (x-mac-cyrillic) onto Windows-1251, and the kind of each of its",
           "// characters. Written by tools/make_mac_cyrillic.py from Python's mac_cyrillic",
           "// codec; do not edit: change the script and run it again (a test checks that",
           "// they agree).",
           "#pragma once", "",
           "namespace mac_cyrillic {", "",
           "struct Run {", "    unsigned char first;", "    unsigned char last;",
           "    unsigned char target;", "};", "",
           "struct Range {", "    unsigned char first;", "    unsigned char last;", "};", "",
           "// 0x80-0xFF, first..last onto target.. element by element; a character",
           "// Windows-1251 lacks becomes '?'.",
           "inline constexpr Run kToCp1251[] = {"]
    for first, last, to in runs(chars):
        names = shown(chars[first - 0x80]) if first == last else \
            "%s-%s" % (shown(chars[first - 0x80]), shown(chars[last - 0x80]))
        if first == last and to == ord("?"):
            names += ", not in Windows-1251"
        out.append("    {0x%02X, 0x%02X, 0x%02X},  // %s" % (first, last, to, names))
    def listed(kept):
        rows = []
        for a, b in ranges(chars, kept):
            run = [shown(c) for c in chars[a - 0x80:b - 0x7F]]
            names = " ".join(run) if len(run) <= 6 else "%s ... %s" % (run[0], run[-1])
            rows.append("    {0x%02X, 0x%02X},  // %s" % (a, b, names))
        return rows
    out += ["};", "", "// Its letters (Unicode's L categories).", "inline constexpr Range kLetters[] = {"]
    out += listed(lambda c: c[0] == "L")
    out += ["};", "", "// Its punctuation marks and spaces (Unicode's P and Z categories).",
            "inline constexpr Range kMarks[] = {"]
    out += listed(lambda c: c[0] in "PZ")
    out += ["};", "", "}  // namespace mac_cyrillic", ""]
    return "\n".join(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("-o", "--output", default=DEFAULT)
    parser.add_argument("--check", metavar="FILE", help="compare with FILE instead of writing")
    args = parser.parse_args()
    text = header()
    if args.check:
        with open(args.check, encoding="utf-8") as f:
            if f.read() != text:
                sys.exit("%s differs from what tools/make_mac_cyrillic.py writes" % args.check)
        return
    with open(args.output, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


if __name__ == "__main__":
    main()
