#!/usr/bin/env python3
"""Writes the measurement data of the second opinion on charset labels
(bench/label_bench.cpp): header phrases from prose the letter model never read, each
encoded with Python's codecs in every charset that can carry it, for the benchmark to
send under right, wrong and missing labels.

    python3 tools/make_label_phrases.py OUT [PER_CELL] [SEED]

Sets (PER_CELL phrases for each length, 1000 by default):
- "ru" and "uk": N neighbouring words of one held-out text (tools/make_raw_phrases.py
  draws them the same way: every fifth prose file of fortunes-ru, manpages-ru,
  manpages-uk, manpages-uk-dev, less every line that also stands in a file the model
  read), 1-12 words, typographic quotes and dashes made ASCII;
- "ru caps" and "uk caps": abbreviations in capitals (2-5 letters, such as «ООО», «ФОП»,
  «ТЗ») of the same held-out texts, alone and with the word after them; first those the
  measurement was asked about;
- "ru caps2": two and three abbreviations in a row («ООО ФОП», «ДП ЧП»);
- "be", "bg", "sr", "mk": Belarusian (every fifth word of hunspell-be, held out from the
  model: random words), Bulgarian (fortunes-bg), Serbian (manpages-sr) and Macedonian
  (manpages-mk), their held-out files, PER_CELL / 4 phrases a length;
- "latin": phrases of twelve Latin-script languages (the files of manpages-de, -fr, -es,
  -it, -pt-br, -nl, -sv, -da, -pl, -cs, -hu and -ro that tools/make_latin_model.py holds
  out) with a letter above 0x7F, 1-12 words: text that is no Cyrillic;
- "el" and "he": Greek (manpages-el) and Hebrew (random words of hunspell-he), PER_CELL / 4
  phrases a length: text of scripts Windows-1251 lacks.
Each phrase is given in KOI8-R, KOI8-U, CP866, ISO-8859-5, Windows-1251, UTF-8, Mac
Cyrillic, Latin-1, Windows-1252, ISO-8859-15, ISO-8859-2, Windows-1250, ISO-8859-7,
Windows-1253, ISO-8859-8 and Windows-1255, where the charset can encode it.

The file: the line "label-phrases 1", the line "charsets" and the charset names in slot
order, one line "set NAME" for each set (NAME with "_" for spaces), an empty line, then
records: set index and word count (a byte each), then for each slot the length of its
bytes (two bytes, little-endian; 0xFFFF when the charset cannot encode the phrase) and
the bytes, then the phrase in Windows-1251 the same way (0xFFFF for "de/fr").
"""
import os
import random
import re
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_latin_model as latin_model  # noqa: E402
import make_letter_model as letter_model  # noqa: E402
import make_raw_phrases as raw  # noqa: E402

MAX_WORDS = 12
SLOTS = [("koi8-r", "koi8_r"), ("koi8-u", "koi8_u"), ("cp866", "cp866"),
         ("iso-8859-5", "iso8859_5"), ("windows-1251", "cp1251"), ("utf-8", "utf-8"),
         ("x-mac-cyrillic", "mac_cyrillic"), ("latin-1", "latin-1"),
         ("windows-1252", "cp1252"), ("iso-8859-15", "iso8859_15"), ("iso-8859-2", "iso8859_2"),
         ("windows-1250", "cp1250"), ("iso-8859-7", "iso8859_7"), ("windows-1253", "cp1253"),
         ("iso-8859-8", "iso8859_8"), ("windows-1255", "cp1255")]
ABSENT = 0xFFFF
# The abbreviations the measurement was asked about.
ASKED_CAPS = {"ru": ["ООО", "ТЗ", "ЧП", "ДП", "КП", "ИП", "ЗАО", "ОАО"],
              "uk": ["ФОП", "ТОВ", "ПП", "ДП"]}
CAPS = re.compile(r"^[А-ЯЁҐЄІЇ]{2,5}$")


def encodings(text, cyrillic):
    """Every slot's bytes of `text` (None where the charset cannot encode it), and its
    Windows-1251 bytes (None for text that is no Cyrillic)."""
    slots = []
    for _, codec in SLOTS:
        try:
            slots.append(text.encode(codec))
        except UnicodeEncodeError:
            slots.append(None)
    return slots, (text.encode("cp1251") if cyrillic else None)


def cyrillic_encoder(tokens):
    text = " ".join(tokens).translate(raw.TYPOGRAPHY)
    try:
        text.encode("cp1251")
    except UnicodeEncodeError:
        return None
    return encodings(text, True)


def latin_encoder(tokens):
    text = " ".join(tokens).translate(raw.TYPOGRAPHY)
    if text.isascii():
        return None
    slots, _ = encodings(text, False)
    return (slots, None) if slots[SLOTS.index(("utf-8", "utf-8"))] is not None else None


def bare(token):
    return token.strip(".,:;!?()\"'«»-")


def caps_phrases(texts, language, per_cell, rng):
    """Abbreviations alone (1) and with the Cyrillic word after them (2)."""
    tokens = [bare(t) for text in texts for t in text.translate(raw.TYPOGRAPHY).split()]
    found = {1: {}, 2: {}}  # each phrase once, in the order first found
    for i, token in enumerate(tokens):
        if CAPS.match(token):
            found[1].setdefault(token, [token])
            if i + 1 < len(tokens) and raw.CYRILLIC.search(tokens[i + 1]):
                found[2].setdefault(token + " " + tokens[i + 1], [token, tokens[i + 1]])
    found = {words: list(phrases.values()) for words, phrases in found.items()}
    cells = {}
    for words in (1, 2):
        asked = [[a] if words == 1 else [a, "компании" if language == "ru" else "компанії"]
                 for a in ASKED_CAPS[language]]
        drawn = rng.sample(found[words], min(len(found[words]), per_cell - len(asked)))
        cells[words] = [e for e in (cyrillic_encoder(p) for p in asked + drawn) if e]
    return cells


def two_caps(texts, language, per_cell, rng):
    """Two (2) and three (3) abbreviations of the texts in a row."""
    tokens = [bare(t) for text in texts for t in text.translate(raw.TYPOGRAPHY).split()]
    caps = sorted({t for t in tokens if CAPS.match(t) and len(t) <= 4})
    asked = {2: [["ООО", "ФОП"], ["ДП", "ЧП"], ["ТОВ", "ФОП"]], 3: [["ООО", "ФОП", "ДП"]]}
    cells = {}
    for words in (2, 3):
        drawn = [rng.sample(caps, words) for _ in range(per_cell - len(asked[words]))]
        cells[words] = [e for e in (cyrillic_encoder(p) for p in asked[words] + drawn) if e]
    return cells


def other_cyrillic_texts(language):
    """The held-out text of Belarusian, Bulgarian, Serbian or Macedonian."""
    texts = []
    for lang, package, kind in letter_model.SOURCES:
        if lang != language:
            continue
        if kind == "words-held":
            for path in letter_model.package_files(package, kind):
                words = letter_model.words_text(open(path, encoding="utf-8").read()).split("\n")
                held = words[letter_model.HELD_OUT_EVERY - 1::letter_model.HELD_OUT_EVERY]
                rng = random.Random(len(held))
                texts.append(" ".join(rng.sample(held, len(held))))
        elif kind != "words":
            _, held = letter_model.split_files(package, kind)
            texts += [letter_model.file_text(path, kind) for path in held]
    return texts


def latin_held_out_texts():
    texts = []
    for language in latin_model.LANGUAGES:
        _, held = latin_model.split_files(language)
        for path in held:
            with raw.model.gzip.open(path, "rb") as f:
                texts.append(raw.model.roff_text(f.read().decode("utf-8")))
    return texts


def script_texts(language):
    """Greek prose (all of manpages-el) or Hebrew words (hunspell-he, shuffled)."""
    if language == "el":
        texts = []
        for path in letter_model.package_files("manpages-el", "roff"):
            with raw.model.gzip.open(path, "rb") as f:
                texts.append(raw.model.roff_text(f.read().decode("utf-8")))
        return texts
    path = "/usr/share/hunspell/he_IL.dic"
    with open(path, encoding="utf-8") as f:
        words = [l.split("/", 1)[0].strip() for l in f.read().split("\n")[1:]]
    words = [w for w in words if w and not w.isascii()]
    rng = random.Random(len(words))
    return [" ".join(rng.sample(words, min(len(words), 60000)))]


def script_encoder(tokens):
    text = " ".join(tokens).translate(raw.TYPOGRAPHY)
    slots, _ = encodings(text, False)
    return (slots, None) if slots[SLOTS.index(("utf-8", "utf-8"))] is not None else None


def main():
    out = sys.argv[1]
    per_cell = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 20240612)
    cyrillic = lambda t: raw.CYRILLIC.search(t) is not None
    lettered = lambda t: raw.LETTER.search(t) is not None and not cyrillic(t)

    sets = []  # (name, {words: [(slots, cp1251)]})
    for language in ("ru", "uk"):
        texts = raw.held_out_texts(language)
        text_runs = raw.token_runs(texts, cyrillic)
        cells = {}
        for words in range(1, MAX_WORDS + 1):
            cells[words] = raw.pick(text_runs, words, per_cell, random.Random(rng.random()),
                                    cyrillic_encoder)
            if len(cells[words]) < per_cell:
                sys.exit("%s: only %d phrases of %d words" % (language, len(cells[words]), words))
        sets.append((language, cells))
        sets.append((language + " caps",
                     caps_phrases(texts, language, per_cell, random.Random(rng.random()))))
        if language == "ru":
            sets.append(("ru caps2", two_caps(texts, language, per_cell,
                                               random.Random(rng.random()))))
    quarter = max(1, per_cell // 4)
    for language in ("be", "bg", "sr", "mk"):
        text_runs = raw.token_runs(other_cyrillic_texts(language), cyrillic)
        cells = {}
        for words in range(1, MAX_WORDS + 1):
            cells[words] = raw.pick(text_runs, words, quarter, random.Random(rng.random()),
                                    cyrillic_encoder)
        sets.append((language, cells))
    text_runs = raw.token_runs(latin_held_out_texts(), lettered)
    cells = {}
    for words in range(1, MAX_WORDS + 1):
        cells[words] = raw.pick(text_runs, words, per_cell, random.Random(rng.random()),
                                latin_encoder)
    sets.append(("latin", cells))
    for language in ("el", "he"):
        text_runs = raw.token_runs(script_texts(language), lambda t: not t.isascii())
        cells = {}
        for words in range(1, MAX_WORDS + 1):
            cells[words] = raw.pick(text_runs, words, quarter, random.Random(rng.random()),
                                    script_encoder)
        sets.append((language, cells))

    def field(data):
        return struct.pack("<H", ABSENT) if data is None else struct.pack("<H", len(data)) + data

    with open(out, "wb") as f:
        f.write(b"label-phrases 2\n")
        f.write(("charsets %s\n" % " ".join(name for name, _ in SLOTS)).encode())
        for name, _ in sets:
            f.write(("set %s\n" % name.replace(" ", "_")).encode())
        f.write(b"\n")
        for index, (_, cells) in enumerate(sets):
            for words in sorted(cells):
                for slots, cp1251 in cells[words]:
                    f.write(struct.pack("<BB", index, words))
                    f.write(b"".join(field(s) for s in slots) + field(cp1251))


if __name__ == "__main__":
    main()
