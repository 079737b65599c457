#!/usr/bin/env python3
"""Builds the Latin letter model of the second opinion on charset labels
(decode/latin_text.cpp) from text in Latin-script languages that Debian packages ship, and
writes decode/latin_model.h.

    python3 tools/make_latin_model.py [-o FILE]    # write the model (default: beside this file)
    python3 tools/make_latin_model.py --check FILE # exit 1 unless FILE is what it would write

It answers how likely 8-bit text is as text of a Latin script, read in a Latin charset:
in such text an 8-bit letter is mostly alone among ASCII letters («Grüße», «élève»), while
Cyrillic in a single-byte charset, read so, is made of 8-bit letters in a row
(«Ïðèâåò»). Every character becomes one of eleven classes: an ASCII space, small letter,
capital, digit, mark or symbol, a control (C1's too), and, from 0x80 on, a punctuation mark or space
(Unicode's P and Z categories), a small letter, a capital, or anything else. The model is
the log probability of each class after each class, and of each 8-bit letter (case folded)
among the 8-bit letters, counted over the man pages of twelve languages: German, French,
Spanish, Italian, Portuguese, Dutch, Swedish, Danish (Western European), Polish, Czech,
Hungarian and Romanian (Central European), in manpages-de, -fr, -es, -it, -pt-br, -nl,
-sv, -da, -pl, -cs, -hu and -ro. Only the lines with a letter above ASCII count (no lines
left in English). Each language weighs the same. Every fifth file of each package (by
path) is held out, as for the Cyrillic model: the measurement (tools/make_label_phrases.py)
takes its Latin phrases from there.

The letters weighed are those of the Latin-script charsets the plug-in reads
(LATIN_CODECS); a letter none of the texts holds gets the smoothing's weight. The output
depends only on the packages' files: they are read in sorted order, and counts are
integers until they are combined in a fixed order.
"""
import argparse
import math
import os
import sys
import unicodedata

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_letter_model as cyrillic  # noqa: E402

LANGUAGES = ["de", "fr", "es", "it", "pt-br", "nl", "sv", "da", "pl", "cs", "hu", "ro"]
HELD_OUT_EVERY = cyrillic.HELD_OUT_EVERY
# The Latin-script charsets whose upper halves hold the letters weighed (Python's codecs).
LATIN_CODECS = ["cp1252", "iso8859_15", "iso8859_2", "cp1250", "iso8859_3", "iso8859_4",
                "iso8859_10", "iso8859_13", "iso8859_14", "iso8859_16", "cp1254", "cp1257",
                "cp1258", "mac_roman"]

(SPACE, SMALL, CAPITAL, DIGIT, MARK, SYMBOL, CONTROL, HIGH_PUNCTUATION, HIGH_OTHER,
 HIGH_SMALL, HIGH_CAPITAL) = range(11)
CLASS_COUNT = 11
NAMES = ["space", "small", "capital", "digit", "mark", "symbol", "control", "high punctuation",
         "high other", "high small", "high capital"]
SCALE = cyrillic.SCALE
FLOOR = cyrillic.FLOOR
PRIOR = cyrillic.PRIOR
LETTER_PRIOR = 1  # counts added to every letter weighed


def package(language):
    return "manpages-" + language


def split_files(language):
    """(files the model reads, files held out for the measurement)."""
    files = cyrillic.package_files(package(language), "roff")
    held = [f for i, f in enumerate(files) if i % HELD_OUT_EVERY == HELD_OUT_EVERY - 1]
    return [f for f in files if f not in held], held


def in_language(line):
    """A line with a letter above ASCII: not one left in English, nor a command line."""
    return any(ord(c) >= 0x80 and c.isalpha() for c in line)


def file_text(path):
    with cyrillic.gzip.open(path, "rb") as f:
        text = cyrillic.roff_text(f.read().decode("utf-8"))
    return "\n".join(line for line in text.split("\n") if in_language(line))


def class_of(ch):
    o = ord(ch)
    if o < 0x80:
        if ch in " \t\n\r":
            return SPACE
        if ch.isalpha():
            return CAPITAL if ch.isupper() else SMALL
        if ch.isdigit():
            return DIGIT
        if ch in cyrillic.ASCII_MARKS:
            return MARK
        return SYMBOL if ch.isprintable() else CONTROL
    category = unicodedata.category(ch)
    if category == "Cc":
        return CONTROL  # the C1 controls, which no text holds either
    if category[0] in "PZ":
        return HIGH_PUNCTUATION
    if category[0] == "L":
        return HIGH_CAPITAL if category == "Lu" or category == "Lt" else HIGH_SMALL
    return HIGH_OTHER


def charset_characters():
    """Every character of 0x80 and above of the Latin charsets, sorted."""
    chars = set()
    for codec in LATIN_CODECS:
        for b in range(0x80, 0x100):
            try:
                chars.add(bytes([b]).decode(codec))
            except UnicodeDecodeError:
                continue
    return sorted(chars)


def weighed_letters():
    """Every 8-bit letter of the Latin charsets, case folded, sorted."""
    return sorted({fold(ch) for ch in charset_characters()
                   if class_of(ch) in (HIGH_SMALL, HIGH_CAPITAL)})


def fold(ch):
    low = ch.lower()
    return low if len(low) == 1 else ch


def count(texts):
    pairs = [[0] * CLASS_COUNT for _ in range(CLASS_COUNT)]
    letters = {}
    for text in texts:
        for line in text.split("\n"):
            previous = SPACE
            for ch in line + "\n":
                c = class_of(ch)
                pairs[previous][c] += 1
                if c in (HIGH_SMALL, HIGH_CAPITAL):
                    letters[fold(ch)] = letters.get(fold(ch), 0) + 1
                previous = c
    return pairs, letters


def weight(p):
    return max(FLOOR, min(0, round(SCALE * math.log2(p)))) if p > 0 else FLOOR


def build(verbose=False):
    weighed = weighed_letters()
    pairs = [[0.0] * CLASS_COUNT for _ in range(CLASS_COUNT)]
    letters = {ch: 0.0 for ch in weighed}
    for language in LANGUAGES:
        train, held = split_files(language)
        p, l = count(file_text(path) for path in train)
        total = sum(map(sum, p))
        for a in range(CLASS_COUNT):
            for b in range(CLASS_COUNT):
                pairs[a][b] += p[a][b] / total
        high = sum(n for ch, n in l.items() if ch in letters)
        for ch in sorted(l):
            if ch in letters:
                letters[ch] += l[ch] / high
        if verbose:
            print("%s: %d files read, %d held out, %d pairs" % (package(language), len(train),
                                                                len(held), total),
                  file=sys.stderr)
    occurs = [sum(pairs[a][b] for a in range(CLASS_COUNT)) for b in range(CLASS_COUNT)]
    everything = sum(occurs)
    scale = 1e6 / everything  # in pairs' worth, for the prior
    pair_weights = []
    for a in range(CLASS_COUNT):
        total = sum(pairs[a]) * scale + PRIOR
        pair_weights.append([weight((pairs[a][b] * scale + PRIOR * occurs[b] / everything) / total)
                             for b in range(CLASS_COUNT)])
    letter_total = sum(letters.values()) * 1e4 + LETTER_PRIOR * len(letters)
    letter_weights = [(ch, weight((letters[ch] * 1e4 + LETTER_PRIOR) / letter_total))
                      for ch in weighed]
    return pair_weights, letter_weights


def render(pair_weights, letter_weights):
    out = [
        "// Generated by tools/make_latin_model.py from the man pages of twelve Latin-script",
        "// languages (manpages-de, -fr, -es, -it, -pt-br, -nl, -sv, -da, -pl, -cs, -hu, -ro). Do",
        "// not edit: change the script and run it again (a test checks that they agree).",
        "#pragma once",
        "",
        "#include <cstdint>",
        "",
        "namespace latin_model {",
        "",
        "// clang-format off",
        "// The classes: ASCII's spaces, small letters, capitals, digits, marks (%s)," %
        cyrillic.ASCII_MARKS,
        "// other printable characters and controls; from 0x80 on, punctuation marks and spaces,",
        "// other characters, small letters and capitals.",
    ]
    for i, name in enumerate(NAMES):
        out.append("inline constexpr int k%s = %d;" % ("".join(w.capitalize() for w in
                                                               name.split()), i))
    out.append("inline constexpr int kClassCount = %d;" % CLASS_COUNT)
    out.append("")
    out.append("// %d * log2 P(class b follows class a), [a][b], at least %d." % (SCALE, FLOOR))
    out.append("inline constexpr std::int8_t kPair[kClassCount][kClassCount] = {")
    for a in range(CLASS_COUNT):
        out.append("    {%s},  // %s" % (", ".join("%4d" % w for w in pair_weights[a]), NAMES[a]))
    out.append("};")
    out.append("")
    out.append("// Every character of 0x80 and above of the Latin charsets, by code point: its class")
    out.append("// and, for a letter, %d * log2 P(this letter | an 8-bit letter), case folded." % SCALE)
    out.append("struct Character {")
    out.append("    char16_t codePoint;")
    out.append("    std::uint8_t code;")
    out.append("    std::int8_t weight;")
    out.append("};")
    weights = dict(letter_weights)
    out.append("inline constexpr Character kCharacters[] = {")
    row = []
    for ch in charset_characters():
        c = class_of(ch)
        w = weights[fold(ch)] if c in (HIGH_SMALL, HIGH_CAPITAL) else 0
        row.append("{0x%04X, %d, %d}," % (ord(ch), c, w))
        if len(row) == 5:
            out.append("    " + " ".join(row))
            row = []
    if row:
        out.append("    " + " ".join(row))
    out.append("};")
    out.append("// clang-format on")
    out.append("")
    out.append("}  // namespace latin_model")
    return "\n".join(out) + "\n"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("-o", "--output",
                        default=os.path.join(here, "..", "decode", "latin_model.h"))
    parser.add_argument("--check", metavar="FILE", help="compare with FILE instead of writing")
    parser.add_argument("-v", "--verbose", action="store_true")
    args = parser.parse_args()
    text = render(*build(args.verbose))
    if args.check:
        with open(args.check, encoding="utf-8") as f:
            if f.read() != text:
                sys.exit("%s is not what tools/make_latin_model.py writes: run it again"
                         % args.check)
        return
    with open(args.output, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()
