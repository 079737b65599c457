#!/usr/bin/env python3
"""Builds the letter model of the raw-charset detector (decode/raw_charset.cpp) from
Russian, Ukrainian, Belarusian, Bulgarian, Serbian and Macedonian text in Debian packages,
and writes decode/letter_model.h.

    python3 tools/make_letter_model.py [-o FILE]    # write the model (default: beside this file)
    python3 tools/make_letter_model.py --check FILE # exit 1 unless FILE is what it would write

Text is read as the Windows-1251 reading of a raw header would show it: every character
becomes one class, a Cyrillic letter of these languages (case folded, the case kept
apart), an ASCII space, letter, digit, mark (sentence punctuation), symbol or control
character, a punctuation mark or space of 0x80 and above (Unicode's P and Z categories:
dashes, quotes, the ellipsis), or another character of 0x80 and above (other letters,
signs, anything Windows-1251 lacks). The model is the log probability of each class
after each class, and of each letter's case after the cases of the two characters before
it (relative to the likelier case, so that a word in capitals is nearly as plausible as
one in small letters), counted over
- Russian prose: fortunes-ru and manpages-ru;
- Ukrainian prose: manpages-uk and manpages-uk-dev; the Ukrainian words of hunspell-uk;
- Bulgarian prose: fortunes-bg; the words of hunspell-bg;
- Serbian prose: manpages-sr (Cyrillic); Macedonian prose: manpages-mk;
- Belarusian: the words of hunspell-be, of which every fifth is held out.
Of prose, only the lines at least half of whose words hold a Cyrillic letter count (no
character tables, command lines or paragraphs left in English); of word lists, only the
words that hold one.
Russian and Ukrainian weigh the same; in Ukrainian the word list weighs a quarter. The
other four languages weigh less (GROUP_WEIGHTS): enough for their letters (ў, ђ, ј, ѓ, ќ,
љ, њ, ћ, џ, ѕ) and their pairs to count as text, not so much that Russian and Ukrainian
are read less well.
Every fifth prose file of each package (by path) is held out: the model never reads it,
so the detector's measurement (tools/make_raw_phrases.py) takes its phrases from there.

The output depends only on the packages' files: they are read in sorted order, and
counts are integers until they are combined in a fixed order.
"""
import argparse
import gzip
import math
import os
import re
import subprocess
import sys
import unicodedata

# The letters of the model, small forms, in class order: Russian, Ukrainian, then the
# letters of Belarusian, Serbian and Macedonian that those lack.
LETTERS = "абвгдеёжзийклмнопрстуфхцчшщъыьэюяґєіїўђѓјљњћќџѕ"
# The classes that are not letters: ASCII's spaces, letters, digits, marks, symbols and
# controls; punctuation and other characters of 0x80 and above.
SPACE, LATIN, DIGIT, MARK, SYMBOL, CONTROL, PUNCTUATION, OTHER = range(8)
FIRST_LETTER = 8
ASCII_MARKS = ".,:;!?-()\"'"
CLASS_COUNT = FIRST_LETTER + len(LETTERS)
CAPITAL = 0x40  # a class code's capital flag, in the counted text only

SCALE = 8  # weights are SCALE * log2 P, rounded
FLOOR = -127  # the weight of the least probable pairs, about 2^-16
PRIOR = 50

# (language, package, kind); prose kinds have files held out.
SOURCES = [
    ("ru", "fortunes-ru", "fortune"),
    ("ru", "manpages-ru", "roff"),
    ("uk", "manpages-uk", "roff"),
    ("uk", "manpages-uk-dev", "roff"),
    ("uk", "hunspell-uk", "words"),
    ("bg", "fortunes-bg", "fortune"),
    ("bg", "hunspell-bg", "words"),
    ("sr", "manpages-sr", "roff"),
    ("mk", "manpages-mk", "roff"),
    ("be", "hunspell-be", "words-held"),
]
HELD_OUT_EVERY = 5
# Weights of the groups in the mixture.
GROUP_WEIGHTS = {("ru", "prose"): 1.0, ("uk", "prose"): 0.75, ("uk", "words"): 0.25,
                 ("bg", "prose"): 0.1, ("bg", "words"): 0.05, ("sr", "prose"): 0.15,
                 ("mk", "prose"): 0.1, ("be", "words"): 0.1}


def package_files(package, kind):
    """The package's text files of that kind, sorted by path."""
    listing = subprocess.run(["dpkg-query", "-L", package], check=True, capture_output=True,
                             text=True).stdout.split("\n")
    files = []
    for path in listing:
        if not path or os.path.islink(path) or not os.path.isfile(path):
            continue
        if kind == "fortune" and "/fortunes/" in path and not path.endswith(".dat"):
            files.append(path)
        elif kind == "roff" and path.startswith("/usr/share/man/") and path.endswith(".gz"):
            files.append(path)
        elif kind.startswith("words") and path.endswith(".dic") and "_Latn" not in path:
            files.append(path)
    if not files:
        sys.exit("%s: no %s files (is the package installed?)" % (package, kind))
    return sorted(files)


def split_files(package, kind):
    """(files the model reads, files held out for the measurement)."""
    files = package_files(package, kind)
    if kind.startswith("words"):
        return files, []
    held = [f for i, f in enumerate(files) if i % HELD_OUT_EVERY == HELD_OUT_EVERY - 1]
    return [f for f in files if f not in held], held


# troff requests whose arguments are running text; every other request line is dropped.
TEXT_REQUESTS = {"B", "I", "BR", "RB", "IR", "RI", "BI", "IB", "SM", "SB", "SH", "SS", "TP",
                 "IP", "TQ", "UR", "MT", "OP"}
SPECIAL = {"em": "—", "en": "–", "aq": "'", "dq": '"', "lq": "“", "rq": "”", "Fo": "«",
           "Fc": "»", "hy": "-", "bu": "•", "co": "©", "oq": "‘", "cq": "’", "ha": "^",
           "ti": "~", "rs": "\\", "mi": "-", "pl": "+", "eq": "=", "sl": "/"}
ESCAPES = re.compile(r"\\(\((..)|\[([^\]]*)\]|f(\(..|\[[^\]]*\]|.)|[sS][-+]?\d"
                     r"|\*(\(..|\[[^\]]*\]|.)|[nkg](\(..|\[[^\]]*\]|.)|[-e&~|^%c/,:0 ]|.)")


def roff_escape(match):
    whole = match.group(0)
    name = match.group(2) or match.group(3)
    if name is not None:
        return SPECIAL.get(name, "")
    c = whole[1:2]
    if c == "-":
        return "-"
    if c == "e":
        return "\\"
    if c in "~ 0":
        return " "
    if c in "fsS*nkg&|^%c/,:":
        return ""
    return c


def roff_text(source):
    """The running text of a man page's troff source, one line a paragraph line."""
    lines = []
    for line in source.split("\n"):
        if line.startswith((".\\\"", "'\\\"", "\\\"")):
            continue
        if line.startswith((".", "'")):
            parts = line[1:].strip().split(None, 1)
            if not parts or parts[0] not in TEXT_REQUESTS or len(parts) == 1:
                continue
            line = parts[1].replace('"', " ")
        line = line.split('\\"', 1)[0]
        lines.append(ESCAPES.sub(roff_escape, line))
    return "\n".join(lines)


def fortune_text(source):
    return "\n".join(l for l in source.split("\n") if l != "%")


def words_text(source):
    """hunspell's .dic: a count, then one word a line with its flags after a slash; the
    words that hold a Cyrillic letter."""
    lines = source.split("\n")[1:]
    words = (l.split("/", 1)[0].strip() for l in lines)
    return "\n".join(w for w in words if CYRILLIC.search(w))


CYRILLIC = re.compile("[\u0400-\u04ff]")


def is_prose(line):
    """At least half the line's words hold a Cyrillic letter: not a character table, a
    command line or a paragraph left untranslated."""
    words = line.split()
    return 2 * sum(1 for w in words if CYRILLIC.search(w)) >= len(words) > 0


def file_text(path, kind):
    """The file's text: its prose lines, or the words of a word list."""
    opener = gzip.open if path.endswith(".gz") else open
    with opener(path, "rb") as f:
        raw = f.read()
    source = raw.decode("utf-8")
    if kind == "words":
        return words_text(source)
    if kind == "words-held":  # a language with no prose: every fifth word held out
        return "\n".join(w for i, w in enumerate(words_text(source).split("\n"))
                         if i % HELD_OUT_EVERY != HELD_OUT_EVERY - 1)
    text = fortune_text(source) if kind == "fortune" else roff_text(source)
    return "\n".join(line for line in text.split("\n") if is_prose(line))


def is_punctuation(b):
    """A Windows-1251 byte of 0x80 and above that is a punctuation mark or a space."""
    try:
        return unicodedata.category(bytes([b]).decode("cp1251"))[0] in "PZ"
    except UnicodeDecodeError:
        return False


def class_of_cp1251():
    """The class code of every Windows-1251 byte."""
    codes = [0] * 256
    for b in range(0x80):
        c = chr(b)
        codes[b] = (SPACE if c in " \t\n\r" else LATIN if c.isalpha() else DIGIT if c.isdigit()
                    else MARK if c in ASCII_MARKS else SYMBOL if c.isprintable() else CONTROL)
    for b in range(0x80, 0x100):
        codes[b] = PUNCTUATION if is_punctuation(b) else OTHER
    for i, small in enumerate(LETTERS):
        codes[small.encode("cp1251")[0]] = FIRST_LETTER + i
        codes[small.upper().encode("cp1251")[0]] = (FIRST_LETTER + i) | CAPITAL
    return codes


class ClassMap(dict):
    """str.translate's map: each character to its class code as one character."""

    def __init__(self):
        super().__init__()
        self.codes = class_of_cp1251()

    def __missing__(self, char):
        try:
            b = chr(char).encode("cp1251")
            code = self.codes[b[0]] if len(b) == 1 else OTHER
        except UnicodeEncodeError:
            code = OTHER
        self[char] = chr(code)
        return self[char]


CASE_CONTEXTS = 9


def case_context(before, previous):
    """The cases of the two characters before a letter: 0 after no letter, else 3 times
    the case before the previous letter plus the previous letter's case."""
    return 0 if case_of(previous) == 0 else 3 * case_of(before) + case_of(previous)


def case_of(code):
    """0 not a letter, 1 small, 2 capital."""
    if code & ~CAPITAL < FIRST_LETTER:
        return 0
    return 2 if code & CAPITAL else 1


def count(texts, class_map):
    """Pair counts of classes and of cases over the texts, separators around each text."""
    pairs = [[0] * CLASS_COUNT for _ in range(CLASS_COUNT)]
    cases = [[0] * 3 for _ in range(CASE_CONTEXTS)]
    segments = {}
    separators = 0
    for text in texts:
        codes = text.translate(class_map)
        pieces = codes.split(chr(SPACE))
        for piece in pieces:
            if piece:
                segments[piece] = segments.get(piece, 0) + 1
            else:
                separators += 1
    # Between two spaces in a row lies an empty piece; each text has two ends.
    pairs[SPACE][SPACE] += separators
    for piece in sorted(segments):
        n = segments[piece]
        previous = before = SPACE
        for ch in piece + chr(SPACE):
            code = ord(ch)
            pairs[previous & ~CAPITAL][code & ~CAPITAL] += n
            if case_of(code):
                cases[case_context(before, previous)][case_of(code)] += n
            before, previous = previous, code
    return pairs, cases


def build(verbose=False, others=1.0):
    class_map = ClassMap()
    groups = {}
    for language, package, kind in SOURCES:
        train, _ = split_files(package, kind)
        texts = [file_text(path, kind) for path in train]
        group = (language, "words" if kind.startswith("words") else "prose")
        pairs, cases = count(texts, class_map)
        if group in groups:
            old_pairs, old_cases = groups[group]
            pairs = [[a + b for a, b in zip(r, s)] for r, s in zip(old_pairs, pairs)]
            cases = [[a + b for a, b in zip(r, s)] for r, s in zip(old_cases, cases)]
        groups[group] = (pairs, cases)
        if verbose:
            print("%s: %d files read, %d held out" % (package, len(train), len(_)),
                  file=sys.stderr)

    # Each group scaled to the weight it has, in units of the Russian prose's pairs.
    unit = sum(map(sum, groups[("ru", "prose")][0]))
    pairs = [[0.0] * CLASS_COUNT for _ in range(CLASS_COUNT)]
    cases = [[0.0] * 3 for _ in range(CASE_CONTEXTS)]
    for group in sorted(groups):
        g_pairs, g_cases = groups[group]
        scale = others if group[0] not in ("ru", "uk") else 1.0
        factor = scale * GROUP_WEIGHTS[group] * unit / sum(map(sum, g_pairs))
        for a in range(CLASS_COUNT):
            for b in range(CLASS_COUNT):
                pairs[a][b] += g_pairs[a][b] * factor
        for a in range(CASE_CONTEXTS):
            for b in range(3):
                cases[a][b] += g_cases[a][b] * factor

    def weight(p):
        return max(FLOOR, min(0, round(SCALE * math.log2(p)))) if p > 0 else FLOOR

    # Each class's followers are drawn toward how often each class occurs at all, by
    # PRIOR pairs' worth: a pair never seen is unlikely but not impossible, and a class
    # seen only a few times (the other characters above 0x7F) is not taken at its word.
    occurs = [sum(pairs[a][b] for a in range(CLASS_COUNT)) for b in range(CLASS_COUNT)]
    everything = sum(occurs)
    pair_weights = []
    for a in range(CLASS_COUNT):
        total = sum(pairs[a]) + PRIOR
        pair_weights.append([weight((pairs[a][b] + PRIOR * occurs[b] / everything) / total)
                             for b in range(CLASS_COUNT)])
    # A word's first letter may be either case (mail has names and words in capitals),
    # and a letter costs only as much as its case is less likely than the likeliest
    # case after the two characters before: ALL CAPS weighs about as much as small
    # letters.
    case_weights = [[0, 0, 0]]
    for a in range(1, CASE_CONTEXTS):
        likeliest = max(cases[a][1], cases[a][2]) + 0.5
        case_weights.append([0] + [weight((cases[a][b] + 0.5) / likeliest) for b in (1, 2)])
    return pair_weights, case_weights


def render(pair_weights, case_weights):
    names = ["space", "latin", "digit", "mark", "symbol", "control", "punctuation",
             "other"] + list(LETTERS)
    out = []
    out.append("// Generated by tools/make_letter_model.py from the Cyrillic text of fortunes-ru,")
    out.append("// manpages-ru, manpages-uk, manpages-uk-dev, hunspell-uk, fortunes-bg, hunspell-bg,")
    out.append("// manpages-sr, manpages-mk and hunspell-be. Do not edit: change the script and run")
    out.append("// it again (a test checks that they agree).")
    out.append("#pragma once")
    out.append("")
    out.append("#include <cstdint>")
    out.append("")
    out.append("namespace letter_model {")
    out.append("")
    out.append("// clang-format off")
    out.append("// The classes: ASCII's spaces (space, tab, line feed, carriage return), letters,")
    out.append("// digits, marks (%s), other printable characters (symbols) and controls;"
               % ASCII_MARKS)
    out.append("// punctuation marks and spaces of 0x80 and above, other characters of 0x80 and")
    out.append("// above, then the letters below, case folded.")
    for name, value in (("kSpace", SPACE), ("kLatin", LATIN), ("kDigit", DIGIT), ("kMark", MARK),
                        ("kSymbol", SYMBOL), ("kControl", CONTROL),
                        ("kPunctuation", PUNCTUATION), ("kOther", OTHER)):
        out.append("inline constexpr int %s = %d;" % (name, value))
    out.append("inline constexpr int kFirstLetter = %d;" % FIRST_LETTER)
    out.append("inline constexpr int kLetterCount = %d;" % len(LETTERS))
    out.append("inline constexpr int kClassCount = %d;" % CLASS_COUNT)
    out.append("")
    out.append("// Windows-1251 codes of each letter's small and capital form:")
    out.append("// %s." % LETTERS)
    small = ", ".join("0x%02X" % ch.encode("cp1251")[0] for ch in LETTERS)
    capital = ", ".join("0x%02X" % ch.upper().encode("cp1251")[0] for ch in LETTERS)
    for name, values in (("kSmall", small), ("kCapital", capital)):
        out.append("inline constexpr unsigned char %s[kLetterCount] = {" % name)
        out.extend(wrap(values, "    "))
        out.append("};")
    codes = class_of_cp1251()
    out.append("")
    out.append("// The class of each ASCII character.")
    out.append("inline constexpr unsigned char kAsciiClass[128] = {")
    out.extend(wrap(", ".join(str(codes[b]) for b in range(0x80)), "    "))
    out.append("};")
    marks = [b for b in range(0x80, 0x100) if is_punctuation(b)]
    out.append("")
    out.append("// Windows-1251 punctuation marks and spaces of 0x80 and above.")
    out.append("inline constexpr int kPunctuationCount = %d;" % len(marks))
    out.append("inline constexpr unsigned char kPunctuationMarks[kPunctuationCount] = {")
    out.extend(wrap(", ".join("0x%02X" % b for b in marks), "    "))
    out.append("};")
    out.append("")
    out.append("// %d * log2 P(class b follows class a), [a][b], at least %d." % (SCALE, FLOOR))
    out.append("inline constexpr std::int8_t kPair[kClassCount][kClassCount] = {")
    for a in range(CLASS_COUNT):
        out.append("    // %s" % names[a])
        out.append("    {")
        out.extend(wrap(", ".join(str(w) for w in pair_weights[a]), "        "))
        out.append("    },")
    out.append("};")
    out.append("")
    out.append("// %d * log2 of how much less likely a letter's case is than the likeliest case"
               % SCALE)
    out.append("// after the two characters before it, [context][this]: the context is 0 after a")
    out.append("// character that is no letter, else 3 * the case before the previous letter + the")
    out.append("// previous letter's case; cases are 0 no letter, 1 small, 2 capital. A word's")
    out.append("// first letter and a character that is no letter weigh 0.")
    out.append("inline constexpr int kCaseContexts = %d;" % CASE_CONTEXTS)
    out.append("inline constexpr std::int8_t kCase[kCaseContexts][3] = {")
    for a in range(CASE_CONTEXTS):
        out.append("    {%s}," % ", ".join(str(w) for w in case_weights[a]))
    out.append("};")
    out.append("// clang-format on")
    out.append("")
    out.append("}  // namespace letter_model")
    return "\n".join(out) + "\n"


def wrap(values, indent, width=100):
    lines, line = [], indent
    for item in values.split(", "):
        piece = item + ","
        if len(line) + len(piece) + 1 > width and line.strip():
            lines.append(line.rstrip())
            line = indent
        line += piece + " "
    if line.strip():
        lines.append(line.rstrip())
    return lines


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("-o", "--output",
                        default=os.path.join(here, "..", "decode", "letter_model.h"))
    parser.add_argument("--check", metavar="FILE", help="compare with FILE instead of writing")
    parser.add_argument("-v", "--verbose", action="store_true")
    parser.add_argument("--others", type=float, default=1.0, metavar="F",
                        help="scale the weights of the languages besides Russian and Ukrainian "
                             "by F (to measure them: docs/CHARSET_LABELS.md)")
    args = parser.parse_args()
    text = render(*build(args.verbose, args.others))
    if args.check:
        with open(args.check, encoding="utf-8") as f:
            if f.read() != text:
                sys.exit("%s is not what tools/make_letter_model.py writes: run it again"
                         % args.check)
        return
    with open(args.output, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()
