#!/usr/bin/env python3
"""Builds the best-fit tables of the Latin charsets and of UTF-8 (decode/best_fit.h): what a
character that Windows-1251 lacks is written as, from Python's codecs and unicodedata.

    python3 tools/make_best_fit.py [-o FILE]    # write the tables (default: decode/best_fit.h)
    python3 tools/make_best_fit.py --check FILE # exit 1 unless FILE is what it would write
    python3 tools/make_best_fit.py --stats      # how many characters stay, fit, go, become "?"

A character Windows-1251 has stays. Any other one is written as its compatibility
decomposition (NFKD) without its combining marks, when everything left is in Windows-1251
and is not just blanks: «é» is «e», «ﬁ» «fi», «Ａ» «A», «½» «1/2» (with the fraction slash
of the hand list below). The letters NFKD does not split (ß, ł, ø, æ, œ, đ, ð, þ, ı and
their capitals) and the fraction slash come from a short hand list, also inside a
decomposition («ǿ» is «o»). Nothing invisible is left as «?»: the format characters below,
the variation selectors and the emoji skin-tone modifiers are written as nothing, and so
are the combining diacritical marks (text in decomposed form, «e» and U+0301, reads as the
composed text; after a letter with which such a mark makes a letter that Windows-1251 has,
«и» and U+0306, the two make that letter). Every other character is one «?»: Greek,
Hebrew, Chinese and the rest of the world's scripts are not guessed at, and a fit never
makes a «<» (the header pass escapes only what the decoders make) or a control character.

The charsets are every single-byte one of the WHATWG Encoding Standard (iso-8859-1 read
as windows-1252, as it reads it): the table gives each one's upper half as runs of code
points, and the plug-in writes each byte as its character's fit (the Cyrillic ones: each
sign Windows-1251 has as that sign, the rest as close as it comes). The output depends only on the Python version's Unicode data (the
header names it).
"""
import argparse
import codecs
import os
import sys
import unicodedata

# The charsets whose charts are written out, in the order of the registry's rows: the Latin
# ones first, then every other single-byte charset of the WHATWG Encoding Standard (its
# iso-8859-8-i reads as iso-8859-8, its iso-8859-9 as windows-1254 and iso-8859-11 as
# windows-874), then the Cyrillic ones, whose signs are written best fit too.
CHARSETS = [
    ("kWindows1252Chart", "cp1252", "windows-1252 (and iso-8859-1)"),
    ("kIso885915Chart", "iso8859_15", "iso-8859-15"),
    ("kIso88592Chart", "iso8859_2", "iso-8859-2"),
    ("kWindows1250Chart", "cp1250", "windows-1250"),
    ("kIso88593Chart", "iso8859_3", "iso-8859-3"),
    ("kIso88594Chart", "iso8859_4", "iso-8859-4"),
    ("kIso885910Chart", "iso8859_10", "iso-8859-10"),
    ("kIso885913Chart", "iso8859_13", "iso-8859-13"),
    ("kIso885914Chart", "iso8859_14", "iso-8859-14"),
    ("kIso885916Chart", "iso8859_16", "iso-8859-16"),
    ("kWindows1254Chart", "cp1254", "windows-1254 (and iso-8859-9)"),
    ("kWindows1257Chart", "cp1257", "windows-1257"),
    ("kWindows1258Chart", "cp1258", "windows-1258"),
    ("kMacintoshChart", "mac_roman", "macintosh"),
    ("kIso88596Chart", "iso8859_6", "iso-8859-6"),
    ("kIso88597Chart", "iso8859_7", "iso-8859-7"),
    ("kIso88598Chart", "iso8859_8", "iso-8859-8 (and iso-8859-8-i)"),
    ("kWindows874Chart", "cp874", "windows-874 (and iso-8859-11)"),
    ("kWindows1253Chart", "cp1253", "windows-1253"),
    ("kWindows1255Chart", "cp1255", "windows-1255"),
    ("kWindows1256Chart", "cp1256", "windows-1256"),
    ("kKoi8rChart", "koi8_r", "koi8-r"),
    ("kKoi8uChart", "koi8_u", "koi8-u"),
    ("kCp866Chart", "cp866", "ibm866"),
    ("kIso88595Chart", "iso8859_5", "iso-8859-5"),
    ("kMacCyrillicChart", "mac_cyrillic", "x-mac-cyrillic"),
]

# Letters NFKD leaves whole, and the fraction slash of «½».
HAND = {
    "ß": "ss", "ẞ": "SS", "ł": "l", "Ł": "L", "ø": "o", "Ø": "O", "æ": "ae", "Æ": "AE",
    "œ": "oe", "Œ": "OE", "đ": "d", "Đ": "D", "ð": "d", "Ð": "D", "þ": "th", "Þ": "TH",
    "ı": "i", "\u2044": "/",
}

# Invisible characters written as nothing: zero-width space, non-joiner and joiner, word
# joiner, byte order mark, the variation selectors, the emoji modifiers.
DROPPED = ([0x200B, 0x200C, 0x200D, 0x2060, 0xFEFF] + list(range(0xFE00, 0xFE10)) +
           list(range(0x1F3FB, 0x1F400)))
# The blocks of combining diacritical marks, written as nothing when they stand alone.
MARK_BLOCKS = [(0x0300, 0x036F), (0x1AB0, 0x1AFF), (0x1DC0, 0x1DFF), (0x20D0, 0x20FF),
               (0xFE20, 0xFE2F)]

# Code points past this hold no character with a fit.
LIMIT = 0x20000

KEPT, FIT, DROP, NONE = "kept", "fit", "drop", "none"


def cp1251(text):
    try:
        return text.encode("cp1251")
    except UnicodeEncodeError:
        return None


def is_mark(ch):
    return unicodedata.category(ch).startswith("M")


def fit_of(cp):
    """(kind, bytes) for a code point of 0x80 and above."""
    ch = chr(cp)
    own = cp1251(ch)
    if own is not None:
        return KEPT, own
    if cp in DROPPED or any(lo <= cp <= hi for lo, hi in MARK_BLOCKS):
        return DROP, b""
    if ch in HAND:
        return FIT, HAND[ch].encode("ascii")
    parts = []
    letter = unicodedata.category(ch).startswith("L")
    for c in unicodedata.normalize("NFKD", ch):
        # A letter's marks go; any other character's stay, and so it has no fit: «≠» is
        # "=" and a stroke.
        if is_mark(c) and letter:
            continue
        part = cp1251(c) if c not in HAND else HAND[c].encode("ascii")
        if part is None:
            return NONE, b"?"
        parts.append(part)
    text = b"".join(parts)
    # A space that may not break is the one such space Windows-1251 has.
    if text == b" " and unicodedata.decomposition(ch).startswith("<noBreak>"):
        return FIT, b"\xA0"
    # A spacing accent («´» is a space and U+0301) is no space.
    blank = text.strip(b" ") == b"" and unicodedata.category(ch) != "Zs"
    if blank or b"<" in text or any(b < 0x20 or b == 0x7F for b in text):
        return NONE, b"?"
    return FIT, text


def compositions():
    """(base byte, mark, letter byte): a letter of Windows-1251 whose decomposed form is
    another of its letters and one mark."""
    rows = []
    for b in range(0x80, 0x100):
        try:
            ch = bytes([b]).decode("cp1251")
        except UnicodeDecodeError:
            continue
        d = unicodedata.normalize("NFD", ch)
        if len(d) == 2 and cp1251(d[0]) is not None:
            rows.append((cp1251(d[0])[0], ord(d[1]), b))
    return sorted(rows, key=lambda r: (r[1], r[0]))


def chart(codec):
    """Runs (first, last, code point) of the codec's upper half; bytes it leaves undefined
    are left out."""
    runs = []
    for b in range(0x80, 0x100):
        try:
            cp = ord(bytes([b]).decode(codec))
        except UnicodeDecodeError:
            continue
        if runs and runs[-1][1] == b - 1 and runs[-1][2] + (b - 1 - runs[-1][0]) == cp - 1:
            runs[-1][1] = b
        else:
            runs.append([b, b, cp])
    return runs


def fit_runs():
    """Runs (first, last, text, ascending) of the code points with a fit or written as
    nothing: each code point of a run is written as `text`, or, ascending, as the one byte
    of `text` plus its distance from `first`."""
    runs = []
    for cp in range(0x80, LIMIT):
        if 0xD800 <= cp <= 0xDFFF:
            continue
        kind, text = fit_of(cp)
        if kind not in (FIT, DROP):
            continue
        if runs and runs[-1][1] == cp - 1:
            first, last, t, ascending = runs[-1]
            if t == text and not ascending:
                runs[-1][1] = cp
                continue
            if (len(t) == 1 and len(text) == 1 and text[0] == t[0] + (cp - first) and
                    (ascending or last == first)):
                runs[-1][1] = cp
                runs[-1][3] = True
                continue
        runs.append([cp, cp, text, False])
    return runs


def c_text(text):
    return '"' + "".join(chr(b) if 0x20 <= b < 0x7F and chr(b) not in '"\\' else
                         "\\%03o" % b for b in text) + '"'


def render():
    for cp in range(LIMIT, 0x110000):
        assert fit_of(cp)[0] == NONE, "U+%04X has a fit past the table's end" % cp
    out = [
        "// Generated by tools/make_best_fit.py from Python's codecs and unicodedata (Unicode",
        "// %s). Do not edit: change the script and run it again (a test checks that" %
        unicodedata.unidata_version,
        "// they agree).",
        "#pragma once",
        "",
        "#include <cstdint>",
        "",
        "namespace best_fit {",
        "",
        "// clang-format off",
        "// The upper half of each single-byte charset: bytes first..last hold the code points",
        "// from codePoint on; a byte left out holds no character.",
        "struct ChartRun {",
        "    unsigned char first;",
        "    unsigned char last;",
        "    char16_t codePoint;",
        "};",
    ]
    for name, codec, label in CHARSETS:
        out += ["", "// %s" % label, "inline constexpr ChartRun %s[] = {" % name]
        runs = ["{0x%02X, 0x%02X, 0x%04X}," % tuple(r) for r in chart(codec)]
        for i in range(0, len(runs), 4):
            out.append("    " + " ".join(runs[i:i + 4]))
        out.append("};")
    runs = fit_runs()
    longest = max(len(t) for _, _, t, _ in runs)
    out += [
        "",
        "// The characters Windows-1251 lacks that it can come close to: each code point of",
        "// first..last is written as `text` in Windows-1251 (\"\": as nothing), or, ascending,",
        "// as the one byte of `text` plus its distance from `first`. Any other character it",
        "// lacks is one \"?\".",
        "struct FitRun {",
        "    char32_t first;",
        "    char32_t last;",
        "    const char* text;",
        "    bool ascending;",
        "};",
        "",
        "inline constexpr int kLongestFit = %d;" % longest,
        "inline constexpr char32_t kFitLimit = 0x%X;  // no code point from here on has a fit" %
        LIMIT,
        "",
        "inline constexpr FitRun kFits[] = {",
    ]
    for first, last, text, ascending in runs:
        out.append("    {0x%04X, 0x%04X, %s, %s},  // %s" % (
            first, last, c_text(text), "true" if ascending else "false",
            unicodedata.name(chr(first), "?").lower()))
    out += [
        "};",
        "",
        "// A mark that, after `base`, makes `letter` (all three in Windows-1251 but the mark).",
        "struct Composition {",
        "    unsigned char base;",
        "    char16_t mark;",
        "    unsigned char letter;",
        "};",
        "",
        "inline constexpr Composition kCompositions[] = {",
    ]
    out += ["    {0x%02X, 0x%04X, 0x%02X}," % r for r in compositions()]
    out += ["};", "// clang-format on", "", "}  // namespace best_fit", ""]
    return "\n".join(out)


def stats():
    """Per charset and for UTF-8: characters that stay, fit (base letters and plain
    forms), are written as nothing, and become "?"."""
    rows = []
    for _, codec, label in CHARSETS[:1] + [(None, "latin_1", "iso-8859-1 (as Latin-1)")] + \
            CHARSETS[1:]:
        counts = {KEPT: 0, FIT: 0, DROP: 0, NONE: 0}
        for b in range(0x80, 0x100):
            try:
                cp = ord(bytes([b]).decode(codec))
            except UnicodeDecodeError:
                counts[NONE] += 1
                continue
            counts[fit_of(cp)[0]] += 1
        rows.append((label, counts))
    counts = {KEPT: 0, FIT: 0, DROP: 0, NONE: 0}
    for cp in range(0x80, 0x110000):
        ch = chr(cp)
        if unicodedata.category(ch) in ("Cn", "Cs", "Co"):
            continue
        counts[fit_of(cp)[0]] += 1
    rows.append(("utf-8 (assigned characters from U+0080)", counts))
    for label, c in rows:
        print("%-42s stay %6d  fit %6d  nothing %4d  ? %6d" % (
            label, c[KEPT], c[FIT], c[DROP], c[NONE]))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("-o", "--output", default=os.path.join(here, "..", "decode", "best_fit.h"))
    parser.add_argument("--check", metavar="FILE", help="compare with FILE instead of writing")
    parser.add_argument("--stats", action="store_true", help="print the counts and stop")
    args = parser.parse_args()
    if args.stats:
        stats()
        return 0
    text = render()
    if args.check:
        with open(args.check, encoding="utf-8") as f:
            if f.read() != text:
                print("%s is not what %s makes: run it again" % (args.check, sys.argv[0]),
                      file=sys.stderr)
                return 1
        return 0
    with open(args.output, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
