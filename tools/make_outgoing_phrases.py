#!/usr/bin/env python3
"""Writes the measurement data of what the outgoing labels take 8-bit text for
(bench/outgoing_text_bench.cpp): text the letter model never read, as the mail client
writes it on a Russian, Ukrainian or Western Windows, in phrases of 1-12 words and in
whole paragraphs (a message body: 20-200 neighbouring words).

    python3 tools/make_outgoing_phrases.py OUT [PER_CELL] [SEED]

Rows (PER_CELL inputs for each length, 500 by default):
- cyrillic: Russian and Ukrainian in Windows-1251, the held-out prose of
  tools/make_raw_phrases.py (every fifth file of fortunes-ru, manpages-ru, manpages-uk,
  manpages-uk-dev, less every line that also stands in a file the model read);
- latin: German, French and Spanish (manpages-de, manpages-fr, manpages-es), each phrase
  holding a letter above 0x7F, in Latin-1 and in Windows-1252;
- neither: Russian in UTF-8, KOI8-R, CP866 and ISO-8859-5, Ukrainian in KOI8-U: under a
  Latin label the client never writes them, and none is Windows-1251.
Typographic quotes and dashes become ASCII ones; a phrase a charset cannot encode is
skipped.

The file: the line "outgoing-phrases 1", one line "row NAME KIND" for each row, an empty
line, then records: row index and word count (a byte each, 0 for a paragraph), the
input's length (four bytes, little-endian) and the input.
"""
import os
import random
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_letter_model as model  # noqa: E402
import make_raw_phrases as raw  # noqa: E402

MAX_WORDS = 12
PARAGRAPH = 0


def latin_texts(package):
    texts = []
    for path in model.package_files(package, "roff"):
        with model.gzip.open(path, "rb") as f:
            texts.append(model.roff_text(f.read().decode("utf-8")))
    return texts


def encoder(codec):
    def encode(tokens):
        text = " ".join(tokens).translate(raw.TYPOGRAPHY)
        try:
            data = text.encode(codec)
        except UnicodeEncodeError:
            return None
        return (data, None) if max(data) >= 0x80 else None
    return encode


def paragraphs(texts, count, rng, encode):
    """Up to `count` runs of 20-200 neighbouring words of one text, each encodable."""
    chosen = []
    words = [t.split() for t in texts if len(t.split()) >= 20]
    for _ in range(20 * count):
        if len(chosen) == count or not words:
            break
        tokens = rng.choice(words)
        n = rng.randint(20, min(200, len(tokens)))
        start = rng.randrange(len(tokens) - n + 1)
        encoded = encode(tokens[start:start + n])
        if encoded is not None:
            chosen.append(encoded)
    return chosen


def cells(texts, good, codec, per_cell, rng):
    runs = raw.token_runs(texts, good)
    out = {w: raw.pick(runs, w, per_cell, random.Random(rng.random()), encoder(codec))
           for w in range(1, MAX_WORDS + 1)}
    out[PARAGRAPH] = paragraphs(texts, per_cell, random.Random(rng.random()), encoder(codec))
    return out


def main():
    out = sys.argv[1]
    per_cell = int(sys.argv[2]) if len(sys.argv) > 2 else 500
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 20240705)
    cyrillic = lambda t: raw.CYRILLIC.search(t) is not None
    lettered = lambda t: raw.LETTER.search(t) is not None and not cyrillic(t)

    rows = []  # (name, kind, {words: [(bytes, None)]})
    texts = {language: raw.held_out_texts(language) for language in ("ru", "uk")}
    for language in ("ru", "uk"):
        rows.append(("%s windows-1251" % language, "cyrillic",
                     cells(texts[language], cyrillic, "cp1251", per_cell, rng)))
    for language, package in (("de", "manpages-de"), ("fr", "manpages-fr"),
                              ("es", "manpages-es")):
        latin = latin_texts(package)
        for charset, codec in (("latin-1", "latin-1"), ("windows-1252", "cp1252")):
            rows.append(("%s %s" % (language, charset), "latin",
                         cells(latin, lettered, codec, per_cell, rng)))
    for language, charset, codec in (("ru", "utf-8", "utf-8"), ("ru", "koi8-r", "koi8_r"),
                                     ("ru", "cp866", "cp866"), ("ru", "iso-8859-5", "iso8859_5"),
                                     ("uk", "koi8-u", "koi8_u")):
        rows.append(("%s %s" % (language, charset), "neither",
                     cells(texts[language], cyrillic, codec, per_cell, rng)))

    with open(out, "wb") as f:
        f.write(b"outgoing-phrases 1\n")
        for name, kind, _ in rows:
            f.write(("row %s %s\n" % (name.replace(" ", "_"), kind)).encode())
        f.write(b"\n")
        for index, (name, kind, by_words) in enumerate(rows):
            for words in sorted(by_words):
                if not by_words[words]:
                    sys.exit("%s: no phrases of %d words" % (name, words))
                for data, _ in by_words[words]:
                    f.write(struct.pack("<BBI", index, words, len(data)) + data)


if __name__ == "__main__":
    main()
