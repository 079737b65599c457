#!/usr/bin/env python3
"""Writes the measurement data of the raw-charset detector (bench/raw_charset_bench.cpp):
phrases of 1-12 words from prose the letter model never read, encoded with Python's
codecs in each charset the detector weighs, and text it must leave alone.

    python3 tools/make_raw_phrases.py OUT [PER_CELL] [SEED]

Rows (PER_CELL inputs for each phrase length, 1000 by default):
- Russian phrases in KOI8-R, CP866, ISO-8859-5 and Windows-1251, and Ukrainian ones in
  KOI8-U, ISO-8859-5 and Windows-1251, from the files tools/make_letter_model.py holds
  out (every fifth prose file of fortunes-ru, manpages-ru, manpages-uk, manpages-uk-dev),
  less every line that also stands in a file the model read. A phrase is N neighbouring
  words of one text, each holding a Cyrillic letter, joined by single spaces; typographic
  quotes and dashes become ASCII ones, and a phrase the charset cannot encode is skipped
  (CP866 has no Ukrainian i, ISO-8859-5 no ghe with upturn).
- German and French phrases (manpages-de, manpages-fr) with a letter above 0x7F, in
  Latin-1, and in Windows-1252 with their typographic quotes and dashes kept;
- Russian phrases in UTF-8 (the detection runs on them when TranslateUtf8 is off).
The benchmark makes its random inputs itself.

The file: the line "raw-phrases 1", one line "row NAME KIND" for each row (KIND: convert,
the text must come out as the Windows-1251 bytes given; keep, it must stay as it is),
an empty line, then records: row index, word count (one byte each), input length (two
bytes, little-endian), the input, and for a convert row the expected Windows-1251 bytes.
"""
import os
import random
import re
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_letter_model as model  # noqa: E402

MAX_WORDS = 12
TYPOGRAPHY = str.maketrans({"«": '"', "»": '"', "„": '"', "“": '"', "”": '"', "‘": "'", "’": "'",
                            "‚": "'", "—": "-", "–": "-", "‒": "-", "−": "-", "…": "...",
                            "№": "N", "•": "*"})


CYRILLIC = model.CYRILLIC
LETTER = re.compile(r"[^\W\d_]")


def held_out_texts(language):
    """The held-out texts of a language's prose packages, lines seen in training dropped."""
    texts = []
    for lang, package, kind in model.SOURCES:
        if lang != language or kind == "words":
            continue
        train, held = model.split_files(package, kind)
        seen = set()
        for path in train:
            seen.update(l.strip() for l in model.file_text(path, kind).split("\n"))
        for path in held:
            text = model.file_text(path, kind)
            texts.append("\n".join(l for l in text.split("\n") if l.strip() not in seen))
    return texts


def latin_texts():
    texts = []
    for package in ("manpages-de", "manpages-fr"):
        for path in model.package_files(package, "roff"):
            with model.gzip.open(path, "rb") as f:
                texts.append(model.roff_text(f.read().decode("utf-8")))
    return texts


def token_runs(texts, good_token):
    """Every token of the texts, for each how many good tokens end there in a row, and
    where the last token above ASCII stands (a None between two texts, so no phrase
    spans them)."""
    tokens, runs, last_high = [], [], []
    high = -1
    for text in texts:
        run = 0
        for token in text.split():
            run = run + 1 if good_token(token) else 0
            if not token.isascii():
                high = len(tokens)
            tokens.append(token)
            runs.append(run)
            last_high.append(high)
        tokens.append(None)
        runs.append(0)
        last_high.append(high)
    return tokens, runs, last_high


def pick(text_runs, words, count, rng, encode):
    """Up to `count` encodable phrases of `words` tokens with a character above ASCII,
    drawn at random, each place once (at most 100 draws a phrase)."""
    tokens, runs, last_high = text_runs
    tried = set()
    chosen = []
    for _ in range(100 * count):
        i = rng.randrange(len(tokens))
        if i in tried or runs[i] < words or last_high[i] <= i - words:
            continue
        tried.add(i)
        encoded = encode(tokens[i - words + 1:i + 1])
        if encoded is not None:
            chosen.append(encoded)
            if len(chosen) == count:
                break
    return chosen


def encoder(codec, typography=True):
    def encode(tokens):
        text = " ".join(tokens)
        if typography:
            text = text.translate(TYPOGRAPHY)
        try:
            return text.encode(codec), text.encode("cp1251")
        except UnicodeEncodeError:
            return None
    return encode


def latin_encoder(codec):
    def encode(tokens):
        text = " ".join(tokens)
        if codec == "latin-1":
            text = text.translate(TYPOGRAPHY)
        try:
            data = text.encode(codec)
        except UnicodeEncodeError:
            return None
        return (data, None) if max(data) >= 0x80 else None
    return encode


def main():
    out = sys.argv[1]
    per_cell = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 20240611)

    rows = []  # (name, kind, {words: [(input, expected)]})
    cyrillic = lambda t: CYRILLIC.search(t) is not None
    lettered = lambda t: LETTER.search(t) is not None and not cyrillic(t)
    sets = {
        "ru": [("koi8-r", "koi8_r"), ("cp866", "cp866"), ("iso-8859-5", "iso8859_5"),
               ("windows-1251", "cp1251")],
        "uk": [("koi8-u", "koi8_u"), ("iso-8859-5", "iso8859_5"), ("windows-1251", "cp1251")],
    }
    for language in ("ru", "uk"):
        text_runs = token_runs(held_out_texts(language), cyrillic)
        for name, codec in sets[language]:
            kind = "keep" if codec == "cp1251" else "convert"
            cells = {}
            for words in range(1, MAX_WORDS + 1):
                cells[words] = pick(text_runs, words, per_cell,
                                    random.Random(rng.random()), encoder(codec))
            rows.append(("%s %s" % (language, name), kind, cells))
            if language == "ru" and codec == "cp1251":
                utf8 = {w: [(t.decode("cp1251").encode("utf-8"), None) for t, _ in c]
                        for w, c in cells.items()}
    rows.append(("ru utf-8", "keep", utf8))

    text_runs = token_runs(latin_texts(), lettered)
    for name, codec in (("latin-1", "latin-1"), ("windows-1252", "cp1252")):
        cells = {}
        for words in range(1, MAX_WORDS + 1):
            cells[words] = pick(text_runs, words, per_cell,
                                random.Random(rng.random()), latin_encoder(codec))
        rows.append((name, "keep", cells))

    with open(out, "wb") as f:
        f.write(b"raw-phrases 1\n")
        for name, kind, _ in rows:
            f.write(("row %s %s\n" % (name.replace(" ", "_"), kind)).encode())
        f.write(b"\n")
        for index, (name, kind, cells) in enumerate(rows):
            for words in sorted(cells):
                if kind == "convert" and len(cells[words]) < per_cell:
                    sys.exit("%s: only %d phrases of %d words" % (name, len(cells[words]), words))
                for data, expected in cells[words]:
                    f.write(struct.pack("<BBH", index, words, len(data)) + data)
                    if kind == "convert":
                        f.write(expected)


if __name__ == "__main__":
    main()
