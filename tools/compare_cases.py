#!/usr/bin/env python3
"""Random messages for comparing what two trees of the project make of them.

Each case is drawn from its own generator, seeded by the run's seed and the case's
number, so any one case can be made again alone. A case is a message file with what the
host gives with it (its raw header block, its Subject, its content type) and the
options, for translator 1 (mail received: encoded words of every charset the registry
has under right, wrong and Latin labels and "UNKNOWN", raw 8-bit header text, folds,
lines over 1023 characters, NULs, bare LF, header blocks near and past 1 MiB, bodies and
parts in every charset) or translator 2 (mail sent: raw 8-bit Subject, From and
attachment names, iso-8859-1 labels, multiparts), and a few calls that go to neither.

    compare_cases.py --seed S --first A --count N [--out FILE]    the cases, for the driver
    compare_cases.py --seed S --first A --dump DIR                case A's files, for a look

The stream is read by tests/differential/compare_driver.cpp, whose comment gives its
fields. Options: every key the driver's tree has gets a value from the case's seed, by
its name; the keys named here are then set with the odds these cases need.
"""
import argparse
import base64
import os
import random
import sys

# The registry's Cyrillic charsets: Python's codec, then the labels that select it (its
# names, then the labels it is known by while charset labels are repaired).
CYRILLIC = [
    ("cp1251", ["windows-1251", "cp1251", "x-cp1251"]),
    ("koi8_r", ["koi8-r", "cskoi8r", "koi", "koi8", "koi8_r"]),
    ("koi8_u", ["koi8-u", "koi8-ru"]),
    ("cp866", ["cp866", "dos-866", "ibm866", "866", "csibm866"]),
    ("iso8859_5", ["iso-8859-5", "csisolatincyrillic", "cyrillic", "iso-ir-144", "iso8859-5",
                   "iso88595", "iso_8859-5", "iso_8859-5:1988"]),
    ("mac_cyrillic", ["x-mac-cyrillic", "x-mac-ukrainian"]),
    ("utf-8", ["utf-8", "utf8", "unicode-1-1-utf-8", "unicode11utf8", "unicode20utf8",
               "x-unicode20utf8"]),
]
# The other single-byte charsets the registry reads (the WHATWG Encoding Standard's).
OTHER = [
    ("latin-1", ["iso-8859-1", "cp819", "csisolatin1", "ibm819", "iso-ir-100", "iso8859-1",
                 "iso88591", "iso_8859-1", "iso_8859-1:1987", "l1", "latin1"]),
    ("cp1252", ["windows-1252", "cp1252", "x-cp1252", "ansi_x3.4-1968"]),
    ("iso8859_15", ["iso-8859-15", "csisolatin9", "iso8859-15", "iso885915", "iso_8859-15", "l9"]),
    ("iso8859_2", ["iso-8859-2", "csisolatin2", "iso-ir-101", "iso8859-2", "iso88592",
                   "iso_8859-2", "iso_8859-2:1987", "l2", "latin2"]),
    ("cp1250", ["windows-1250", "cp1250", "x-cp1250"]),
    ("iso8859_3", ["iso-8859-3", "csisolatin3", "latin3", "iso_8859-3:1988"]),
    ("iso8859_4", ["iso-8859-4", "csisolatin4", "l4", "iso_8859-4:1988"]),
    ("iso8859_10", ["iso-8859-10", "csisolatin6", "iso-ir-157", "l6", "latin6"]),
    ("iso8859_13", ["iso-8859-13", "iso8859-13", "iso885913"]),
    ("iso8859_14", ["iso-8859-14", "iso8859-14", "iso885914"]),
    ("iso8859_16", ["iso-8859-16"]),
    ("cp1254", ["windows-1254", "cp1254", "csisolatin5", "iso-8859-9", "latin5", "x-cp1254"]),
    ("cp1257", ["windows-1257", "cp1257", "x-cp1257"]),
    ("cp1258", ["windows-1258", "cp1258", "x-cp1258"]),
    ("mac_roman", ["macintosh", "csmacintosh", "mac", "x-mac-roman"]),
    ("iso8859_6", ["iso-8859-6", "arabic", "asmo-708", "iso-8859-6-i", "iso_8859-6:1987"]),
    ("iso8859_7", ["iso-8859-7", "greek", "greek8", "elot_928", "sun_eu_greek"]),
    ("iso8859_8", ["iso-8859-8", "hebrew", "iso-8859-8-i", "visual", "logical"]),
    ("cp874", ["windows-874", "dos-874", "iso-8859-11", "tis-620"]),
    ("cp1253", ["windows-1253", "cp1253", "x-cp1253"]),
    ("cp1255", ["windows-1255", "cp1255", "x-cp1255"]),
    ("cp1256", ["windows-1256", "cp1256", "x-cp1256"]),
]
CODECS = dict(CYRILLIC + OTHER)
# What the mail client labels any 8-bit text it sends.
CLIENT_LABELS = ["iso-8859-1", "ISO-8859-1", "iso-8859-1", "windows-1252", "iso-8859-15"]
# Labels that are no charset of the registry's, or are its odd ones.
ODD_LABELS = ["UNKNOWN", "unknown", "Unknown", "us-ascii", "US-ASCII", "+7", "ascii",
              "x-unknown", "gb2312", "big5", "shift_jis", "iso-2022-jp", "utf-16",
              "x-user-defined", "", "koi8-r*ru", "utf-8*uk", "windows-1251*ru-RU",
              "iso-8859-1*de", "koi8r", "win-1251", "cp-1251", "utf-7"]

WORDS = {
    "ru": ("Привет как дела сегодня встреча отчёт счёт письмо договор оплата заказ новости "
           "Москва ёлка объявление съезд цена скидка Уважаемые коллеги прошу подтвердить "
           "получение ЗАО Ромашка Ёжик Щука Эхо Юла Ящик ООО ИП ОАО ПАО ЧП Да Нет Я").split(),
    "uk": ("Привіт як справи сьогодні зустріч звіт рахунок лист договір оплата замовлення "
           "новини Київ ґанок Ґудзик їжак Їжа єдність Європа Шановні колеги ФОП ДП ТОВ").split(),
    "de": "Grüße aus München Straße Bestätigung Übersicht Rechnung für Änderung".split(),
    "fr": "Réunion prévue à côté déjà reçu été français garçon Noël".split(),
    "es": "Señor mañana niño información canción".split(),
    "pl": "Zażółć gęślą jaźń spotkanie Łódź".split(),
    "cs": "Příliš žluťoučký kůň úpěl ďábelské ódy".split(),
    "el": "Γειά σου κόσμε Αθήνα".split(),
    "he": "שלום עולם".split(),
    "ar": "مرحبا بالعالم".split(),
    "th": "สวัสดี ครับ".split(),
    "en": "Hello meeting report invoice order news price please confirm re fwd".split(),
    # Capitals only: abbreviations read as letters in more than one Cyrillic charset.
    "abbr": "ООО ФОП ДП ЧП ЗАО ИП ОАО ПАО ТОВ АО НДС РФ".split(),
}
SIGNS = "«»—–№€‰“”„…•©®°±§¶"
LANG_CODECS = {
    "ru": [c for c, _ in CYRILLIC],
    "uk": ["cp1251", "koi8_u", "utf-8", "iso8859_5", "mac_cyrillic", "cp866", "koi8_r"],
    "de": ["latin-1", "cp1252", "iso8859_15", "iso8859_2", "cp1250", "utf-8", "mac_roman"],
    "fr": ["latin-1", "cp1252", "iso8859_15", "utf-8", "mac_roman", "iso8859_14"],
    "es": ["latin-1", "cp1252", "iso8859_3", "utf-8", "cp1254"],
    "pl": ["iso8859_2", "cp1250", "iso8859_13", "cp1257", "iso8859_16", "utf-8"],
    "cs": ["iso8859_2", "cp1250", "iso8859_4", "iso8859_10", "utf-8"],
    "el": ["iso8859_7", "cp1253", "utf-8"],
    "he": ["iso8859_8", "cp1255", "utf-8"],
    "ar": ["iso8859_6", "cp1256", "utf-8"],
    "th": ["cp874", "utf-8"],
    "abbr": ["cp1251", "koi8_r", "koi8_u", "cp866", "iso8859_5", "mac_cyrillic"],
    "en": ["cp1258", "utf-8", "latin-1"],
}
LANGS = ["ru"] * 8 + ["uk"] * 4 + ["de", "fr", "es", "pl", "cs", "el", "he", "ar", "th", "en"]

# The keys the cases set with odds of their own (every other key of the table gets an
# even chance from the case's seed), per translator.
INCOMING_KEYS = {"Active": 0.92, "TranslateHeaders": 0.8, "CopyToSubjectWindow": 0.7}
OUTGOING_KEYS = {"Active": 0.92, "AppendPluginVersion": 0.6, "LabelOutgoingText": 0.6}

BIG = 1 << 20  # the input block


def mixed_case(rng, text):
    if rng.random() < 0.7:
        return text
    return "".join(c.upper() if rng.random() < 0.5 else c.lower() for c in text)


def phrase(rng, lang, most=8):
    words = [rng.choice(WORDS[lang]) for _ in range(rng.randint(1, most))]
    if rng.random() < 0.3:
        words.insert(rng.randrange(len(words) + 1), rng.choice(WORDS["en"]))
    if rng.random() < 0.2:
        words.append(rng.choice(SIGNS))
    if rng.random() < 0.15:
        words.insert(rng.randrange(len(words) + 1), rng.choice(["<b>", "a<b", "<", "=", "?",
                                                               "_", "1 < 2", "&", "\"q\""]))
    text = " ".join(words)
    if rng.random() < 0.2:
        text = text.upper()
    return text


def encode(text, codec):
    return text.encode(codec, "replace")


def some_text(rng, lang=None):
    """Text of some language in some charset: (bytes, codec). Short texts too, where a
    charset is least clear from the bytes."""
    if lang is None and rng.main is not None and rng.random() < 0.8:
        lang, codec = rng.main
    else:
        lang = lang or rng.choice(LANGS)
        codec = rng.choice(LANG_CODECS[lang])
    return encode(phrase(rng, lang, rng.choice([1, 2, 3, 8, 8, 8])), codec), codec


def label_for(rng, codec):
    """A label for text written in codec: its own, another charset's or an odd one."""
    roll = rng.random()
    if roll < 0.55:
        names = CODECS[codec]
        name = names[0] if rng.random() < 0.6 else rng.choice(names)
    elif roll < 0.7:
        name = rng.choice(rng.choice(CYRILLIC)[1])
    elif roll < 0.85:
        name = rng.choice(CLIENT_LABELS + [rng.choice(rng.choice(OTHER)[1])])
    else:
        name = rng.choice(ODD_LABELS)
    return mixed_case(rng, name)


def q_text(rng, data):
    out = []
    hexes = "%02X" if rng.random() < 0.9 else "%02x"
    for b in data:
        if b == 0x20:
            out.append("_" if rng.random() < 0.85 else "=20")
        elif 0x21 <= b <= 0x7E and b not in b"=?_" and rng.random() < 0.95:
            out.append(chr(b))
        else:
            out.append(hexes % b)
    return "".join(out)


def b_text(rng, data):
    text = base64.b64encode(data).decode()
    if rng.random() < 0.05:
        text = text.rstrip("=")
    return text


def broken(rng, word):
    """A word spoilt the ways mailers and spammers spoil them."""
    how = rng.randrange(9)
    if how == 0:
        return word[:-2]  # not closed
    if how == 1:
        return word[:-3] + "?="  # cut short
    if how == 2:
        i = rng.randrange(2, len(word) - 2)
        return word[:i] + rng.choice(["?", " ", "=", "=G", "*", "\t", "\x80"]) + word[i:]
    if how == 3:
        return word.replace("?B?", "?X?", 1).replace("?Q?", "?b?", 1)
    if how == 4:
        return "=??B?" + word.split("?", 3)[-1]
    if how == 5:
        return word[:2] + word[2:].split("?", 1)[0] + "??="
    if how == 6:
        return word[:-2] + "=4?="
    if how == 7:
        return word + "?="
    return word.upper()


def words_of(rng, data, label, utf8_split=False):
    """Encoded words holding data, cut at random byte offsets (inside a UTF-8 character
    too), with what stands between them."""
    kind = rng.choice("BBQQbq")
    cuts = sorted(rng.sample(range(1, len(data)), max(0, min(len(data) - 1, rng.randint(0, 3)))))
    if utf8_split and len(data) > 2 and not cuts:
        cuts = [rng.randrange(1, len(data))]
    pieces = [data[a:b] for a, b in zip([0] + cuts, cuts + [len(data)])]
    out = []
    for i, piece in enumerate(pieces):
        text = b_text(rng, piece) if kind in "Bb" else q_text(rng, piece)
        word = "=?%s?%s?%s?=" % (label, kind, text)
        if rng.random() < 0.05:
            word = broken(rng, word)
        if i > 0:
            out.append(rng.choice([" ", " ", "", "\n ", "\n\t", "\n ", "  ", "\n<BR>&nbsp;",
                                   "\n&nbsp;", "\n <br>&NBSP;", " x ", "\n  ", "\n \n ",
                                   "\n<BR>&nbsp;\n ", " \n ", "\n&nbsp;&nbsp;"]))
        out.append(word)
    return "".join(out).encode("latin-1", "replace")


def value_segment(rng):
    roll = rng.random()
    if roll < 0.45:
        data, codec = some_text(rng)
        return words_of(rng, data, label_for(rng, codec), codec == "utf-8")
    if roll < 0.65:
        data, _ = some_text(rng)
        return data  # raw 8-bit text
    if roll < 0.9:
        return phrase(rng, "en").encode()
    return rng.choice([b"<a@b.example>", b"(comment)", b"\"Quoted =?x?\"", b"=?", b"?=",
                       b"=?koi8-r?", b"\t", b"Re: ", b"[list]"])


def header_value(rng, segments=None):
    count = segments or rng.randint(1, 4)
    parts = [value_segment(rng) for _ in range(count)]
    return rng.choice([b" ", b" ", b"", b"\n ", b"\n\t", b"\n \n ", b" &nbsp;\n"]).join(parts)


def long_line(rng, name):
    """A field's line over the 1023-character piece it is read in: plain text up to a
    little before a piece's edge, then words across it."""
    edge = 1023 * rng.choice([1, 1, 1, 2, 3]) + rng.choice([-1, 0, 0, 1, 2])
    filler = b"".join(rng.choice(WORDS["en"]).encode() + b" " for _ in range(edge // 3))
    parts = [filler[:max(0, edge - len(name) - 2 - rng.randint(0, 48))]]
    for _ in range(rng.randint(1, 3)):
        parts.append(value_segment(rng))
    if rng.random() < 0.2:
        parts.append(filler[:rng.randint(900, 2100)])
    return name + b": " + b"".join(parts)


def content_type(rng, textual=True):
    codec = rng.choice([c for c, _ in CYRILLIC] + [c for c, _ in OTHER[:6]])
    label = label_for(rng, codec)
    kind = rng.choice(["text/plain", "text/plain", "text/html", "TEXT/PLAIN"]) if textual \
        else rng.choice(["application/octet-stream", "image/png", "message/rfc822"])
    quoted = rng.choice(['"%s"', "%s", "%s", "'%s'"]) % label
    value = "%s; charset=%s" % (kind, quoted)
    if rng.random() < 0.1:
        value = "%s;\n\tcharset=%s" % (kind, quoted)
    if rng.random() < 0.05:
        value = kind
    return value.encode("latin-1", "replace"), codec


def qp_body(data):
    out, line = [], 0
    for b in data:
        if b == 0x0A:
            out.append("\n")
            line = 0
            continue
        piece = chr(b) if 0x20 <= b <= 0x7E and b != 0x3D else "=%02X" % b
        if line + len(piece) > 75:
            out.append("=\n")
            line = 0
        out.append(piece)
        line += len(piece)
    return "".join(out).encode()


def text_body(rng, codec, lines=None):
    lang = "ru" if codec in dict(CYRILLIC) else rng.choice(LANGS)
    rows = [phrase(rng, lang, 12) for _ in range(lines or rng.randint(1, 12))]
    return encode("\n".join(rows) + "\n", codec)


def body_in(rng, data):
    """data under a transfer encoding: (its header line, the body)."""
    cte = rng.choice(["8bit", "8bit", "quoted-printable", "base64", "7bit", None])
    if cte == "quoted-printable":
        data = qp_body(data)
    elif cte == "base64":
        raw = base64.b64encode(data)
        data = b"\n".join(raw[i:i + 76] for i in range(0, len(raw), 76)) + b"\n"
    line = b"Content-Transfer-Encoding: " + cte.encode() + b"\n" if cte else b""
    return line, data


def multipart_body(rng, boundary, depth=0, outgoing=False):
    out = [b"This is a multi-part message in MIME format.\n"] if rng.random() < 0.5 else []
    for _ in range(rng.randint(1, 4)):
        out.append(b"--" + boundary + b"\n")
        roll = rng.random()
        if roll < 0.55:
            if outgoing:
                codec = rng.choice(["cp1251", "cp1251", "cp1252", "utf-8", "koi8_r"])
                label = rng.choice(CLIENT_LABELS + ["us-ascii", "windows-1251", "koi8-r"])
                ct = b"Content-Type: text/plain; charset=" + label.encode() + b"\n"
            else:
                value, codec = content_type(rng)
                ct = b"Content-Type: " + value + b"\n"
            cte, data = body_in(rng, text_body(rng, codec))
            out += [ct, cte, b"\n", data]
        elif roll < 0.85:
            name = attachment_name(rng, outgoing)
            out.append(b"Content-Type: application/octet-stream; name=\"" + name + b"\"\n")
            out.append(b"Content-Transfer-Encoding: base64\n")
            out.append(b"Content-Disposition: attachment; filename=\"" + name + b"\"\n\n")
            out.append(base64.encodebytes(rng.randbytes(rng.randint(0, 300))))
        elif depth < 2:
            inner = b"inner-%d" % rng.randrange(1000)
            sub = rng.choice([b"alternative", b"mixed", b"signed", b"digest", b"related"])
            out.append(b"Content-Type: multipart/" + sub + b"; boundary=\"" + inner + b"\"\n\n")
            out.append(multipart_body(rng, inner, depth + 1, outgoing))
        else:
            out.append(b"\n" + rng.randbytes(rng.randint(0, 200)) + b"\n")
    if rng.random() < 0.9:
        out.append(b"--" + boundary + b"--\n")
    if rng.random() < 0.2:
        out.append(b"epilogue\n")
    return b"".join(out)


def attachment_name(rng, outgoing):
    if outgoing or rng.random() < 0.5:
        data, _ = some_text(rng, rng.choice(["ru", "ru", "uk", "de"]))
        if outgoing:
            data = encode(phrase(rng, rng.choice(["ru", "uk", "de"]), 3), "cp1251")
        stem = data.replace(b'"', b"").replace(b"\\", b"")
    else:
        data, codec = some_text(rng)
        stem = words_of(rng, data, label_for(rng, codec))
    return stem + rng.choice([b".doc", b".txt", b".pdf", b""])


FIELDS = [b"From", b"To", b"Cc", b"Reply-To", b"Organization", b"Comments", b"Keywords",
          b"X-Mailer", b"Thread-Topic", b"X-Comment", b"Sender", b"In-Reply-To"]


def line_ends(rng, data, mode):
    if mode == "lf":
        return data
    if mode == "crlf":
        return data.replace(b"\n", b"\r\n")
    lines = data.split(b"\n")
    ends = [rng.choice([b"\r\n", b"\n", b"\r\n", b"\r"]) for _ in lines[:-1]]
    return b"".join(line + end for line, end in zip(lines, ends)) + lines[-1]


def with_nuls(rng, data):
    data = bytearray(data)
    for _ in range(rng.randint(1, 3)):
        data.insert(rng.randrange(len(data) + 1), 0)
    return bytes(data)


def incoming_headers(rng):
    """The header lines of a message received, and the codec of its body if it has one."""
    lines = []
    if rng.random() < 0.5:
        lines.append(b"Received: from mx.example.ru by mail.example.com; Mon, 3 Jun 2024\n")
    fields = rng.sample(FIELDS, rng.randint(1, 6))
    subject_at = rng.randrange(len(fields) + 1) if rng.random() < 0.85 else None
    for i in range(len(fields) + 1):
        if i == subject_at:
            name = rng.choice([b"Subject", b"Subject", b"Subject", b"subject", b"SUBJECT"])
            lines.append(name + b": " + header_value(rng) + b"\n")
        if i < len(fields):
            lines.append(fields[i] + b": " + header_value(rng) + b"\n")
    for _ in range(rng.choice([0, 0, 0, 1, 1, 2])):
        name = rng.choice([b"X-Long", b"Subject", b"To", b"Received"])
        lines.insert(rng.randrange(len(lines) + 1), long_line(rng, name) + b"\n")
    lines.append(b"Date: Mon, 3 Jun 2024 10:00:00 +0300\nMessage-ID: <1@example.ru>\n")
    codec = None
    roll = rng.random()
    if roll < 0.65:
        value, codec = content_type(rng)
        lines.append(b"MIME-Version: 1.0\nContent-Type: " + value + b"\n")
    elif roll < 0.85:
        lines.append(b"MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=\"b1\"\n")
        codec = "multipart"
    return lines, codec


def big_header_block(rng):
    """Header lines of about the input block's size, on either side of it."""
    target = BIG + rng.randint(-3000, 3000) if rng.random() < 0.7 else rng.randint(BIG, 2 * BIG)
    base = b"".join(b"X-Relay: " + header_value(rng, 3) + b"\n" for _ in range(40))
    data = base * (target // len(base)) + b"Subject: " + header_value(rng) + b"\n"
    pad = target - len(data)
    if pad > 12:
        data += b"X-Pad: " + b"a" * (pad - 9) + b"\n"
    return [data]


def incoming_case(rng, case):
    big = rng.random() < 0.002
    lines, codec = (big_header_block(rng), None) if big else incoming_headers(rng)
    if rng.random() < 0.01:
        lines.insert(0, b"From sender@example.ru Mon Jun  3 10:00:00 2024\n")
    if rng.random() < 0.02:
        lines.append(b"<BR>&nbsp;" + header_value(rng) + b"\n")  # a fold a web mailer wrote
    head = b"".join(lines)
    if codec == "multipart":
        body = multipart_body(rng, b"b1")
    elif codec is not None and rng.random() < 0.8:
        body = text_body(rng, codec)
    else:
        body = rng.randbytes(rng.choice([0, 1, 10, 200, 3000]))
    if rng.random() < 0.002:
        body += rng.randbytes(rng.randint(BIG - 100, 2 * BIG))
    mode = rng.choice(["crlf"] * 7 + ["lf"] * 2 + ["mixed"])
    head = line_ends(rng, head, mode)
    body = line_ends(rng, body, mode)
    if rng.random() < 0.04:
        head = with_nuls(rng, head)
    empty = b"\r\n" if mode != "lf" else b"\n"
    roll = rng.random()
    if roll < 0.9:
        file = head + empty + body
    elif roll < 0.95:
        file = head  # no empty line, no body
    else:
        file = head.rstrip(b"\r\n")  # not even the last line end
    case.update(translator=1, context=rng.choice([4] * 30 + [4 | 0x10, 0x14 | 1]),
                file=file)
    host_records(rng, case, head)
    set_options(rng, case, INCOMING_KEYS)


def host_records(rng, case, head):
    """What the host hands over with a message received: its header block with CR LF, its
    Subject, its content type."""
    roll = rng.random()
    if roll < 0.85:
        case["headers"] = 1
        crlf = head.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
        raw_roll = rng.random()
        if raw_roll < 0.75:
            case["raw"] = crlf
        elif raw_roll < 0.85:
            case["raw"] = crlf[:rng.randrange(len(crlf) + 1)]
        elif raw_roll < 0.9:
            case["raw"] = b"".join(incoming_headers(rng)[0]).replace(b"\n", b"\r\n")
        subject = None
        for line in crlf.split(b"\r\n"):
            if line.startswith(b"Subject:"):
                subject = line[8:].lstrip(b" ")
        sub_roll = rng.random()
        if sub_roll < 0.5 and subject is not None:
            case["subject"] = subject
        elif sub_roll < 0.6:
            case["subject"] = header_value(rng)
        elif sub_roll < 0.65:
            case["subject"] = b""
    if rng.random() < 0.97:
        case["ctype"] = 1
        case["ctversion"] = rng.choice([b"1.0"] * 8 + [b"", b"2.0"])
        case["cttype"] = rng.choice([b"text"] * 6 + [b"multipart", b"", b"TEXT"])
        case["ctsubtype"] = rng.choice([b"plain"] * 6 + [b"html", b"mixed", b""])
        if rng.random() < 0.03:
            case[rng.choice(["ctversion", "cttype", "ctsubtype"])] = b"x" * rng.randint(8, 130)
        if rng.random() < 0.01:
            del case[rng.choice(["ctversion", "cttype", "ctsubtype"])]  # a null field


def set_options(rng, case, odds):
    case["seed"] = rng.getrandbits(62)
    if rng.random() < 0.1:
        return  # the tree's defaults
    case["options"] = 1
    case["option"] = ["%s=%d" % (key, rng.random() < p) for key, p in odds.items()]


def outgoing_headers(rng):
    lines = [b"X-Sender: user@example.ru\n"] if rng.random() < 0.3 else []
    name = encode(phrase(rng, rng.choice(["ru", "ru", "uk", "de", "en"]), 2), "cp1251")
    lines.append(b"From: " + rng.choice([b"\"%s\" " % name, name + b" ", b""]) +
                 b"<user@example.ru>\n")
    lines.append(b"To: " + rng.choice([b"", name + b" "]) + b"<friend@example.com>\n")
    subject_lang = rng.choice(["ru", "ru", "ru", "uk", "de", "fr", "en"])
    subject = encode(phrase(rng, subject_lang), rng.choice(["cp1251"] * 6 + ["cp1252", "utf-8"]))
    if rng.random() < 0.15:
        data, codec = some_text(rng)
        subject = words_of(rng, data, label_for(rng, codec))
    if rng.random() < 0.9:
        lines.append(b"Subject: " + subject + b"\n")
    if rng.random() < 0.05:
        lines.append(long_line(rng, b"Subject") + b"\n")
    lines.append(b"X-Mailer: QUALCOMM Windows Eudora Version 7.1.0.9\n")
    if rng.random() < 0.05:
        lines.append(b"X-Larkspindle-Plugin-Info: v2.03.00\n")
    return lines


def outgoing_case(rng, case):
    lines = outgoing_headers(rng)
    roll = rng.random()
    if roll < 0.5:
        label = rng.choice(CLIENT_LABELS + ["us-ascii", "windows-1251", "koi8-r", ""])
        codec = rng.choice(["cp1251"] * 6 + ["cp1252", "utf-8", "koi8_r"])
        cte, body = body_in(rng, text_body(rng, codec))
        lines.append(b"MIME-Version: 1.0\nContent-Type: text/plain; charset=\"" +
                     label.encode() + b"\"\n" + cte)
    elif roll < 0.85:
        sub = rng.choice([b"mixed", b"mixed", b"alternative", b"signed", b"digest"])
        boundary = rng.choice([b"=====================_123==_", b"b1",
                               b"x" * rng.randint(60, 210)])
        lines.append(b"MIME-Version: 1.0\nContent-Type: multipart/" + sub +
                     b";\n\tboundary=\"" + boundary + b"\"\n")
        body = multipart_body(rng, boundary, outgoing=True)
    else:
        body = text_body(rng, rng.choice(["cp1251", "cp1252"]))
    mode = rng.choice(["crlf"] * 8 + ["lf", "mixed"])
    head = line_ends(rng, b"".join(lines), mode)
    body = line_ends(rng, body, mode)
    if rng.random() < 0.02:
        body = with_nuls(rng, body)
    if rng.random() < 0.002:
        body += rng.randbytes(rng.randint(BIG - 100, 2 * BIG))
    empty = b"\n" if mode == "lf" else b"\r\n"
    file = head + empty + body if rng.random() < 0.95 else head
    case.update(translator=2, context=rng.choice([0x10] * 30 + [0x14]), file=file)
    if rng.random() < 0.3:
        case.update(headers=1, raw=head.replace(b"\n", b"\r\n"))
    set_options(rng, case, OUTGOING_KEYS)


def odd_call(rng, case):
    """Calls that go to neither translator, or carry no file."""
    if rng.random() < 0.5:
        incoming_case(rng, case)
    else:
        outgoing_case(rng, case)
    how = rng.randrange(7)
    if how == 0:
        case["translator"] = rng.choice([0, 3, -1, 0x10001])
    elif how == 1:
        case["context"] = rng.choice([0, 1, 0x20, 0x10 if case["translator"] == 1 else 4])
    elif how == 2:
        del case["file"]  # the input file is not there
    elif how == 3:
        case["inpath"] = rng.choice([b"null", b"dir"])  # none, or one that reads no byte
    elif how == 4:
        case["outpath"] = rng.choice([b"null", b"dir", b"full"])  # "full": writes fail
    else:
        case["prior"] = rng.randbytes(rng.randint(1, 5000))  # an output file already there


def make_case(seed, number):
    rng = random.Random("%d:%d" % (seed, number))
    # Most mail is written in one language and charset: the texts that need one take it
    # most of the time. The rest mixes them freely.
    rng.main = None
    if rng.random() < 0.6:
        lang = rng.choice(LANGS + ["abbr"] * 2)
        rng.main = (lang, rng.choice(LANG_CODECS[lang]))
    case = {"case": number, "status": int(rng.random() < 0.96),
            "box": 0 if rng.random() < 0.95 else rng.randint(-6, -1)}
    roll = rng.random()
    if roll < 0.68:
        incoming_case(rng, case)
    elif roll < 0.97:
        outgoing_case(rng, case)
    else:
        odd_call(rng, case)
    return case


def fields_of(case):
    for name, value in case.items():
        for item in value if isinstance(value, list) else [value]:
            data = item if isinstance(item, bytes) else str(item).encode()
            yield name, data


def write_cases(out, seed, first, count):
    for number in range(first, first + count):
        for name, data in fields_of(make_case(seed, number)):
            out.write(b"%s %d\n" % (name.encode(), len(data)) + data + b"\n")
        out.write(b"end 0\n\n")


def dump_case(seed, number, folder):
    """A case's files, for a look: the message, the host's header block and Subject, and
    the rest of the fields in case.txt."""
    os.makedirs(folder, exist_ok=True)
    case = make_case(seed, number)
    files = {"file": "message.eml", "raw": "raw-headers.txt", "subject": "subject.txt",
             "prior": "prior-output"}
    with open(os.path.join(folder, "case.txt"), "w", encoding="utf-8") as summary:
        for name, data in fields_of(case):
            if name in files:
                with open(os.path.join(folder, files[name]), "wb") as f:
                    f.write(data)
                summary.write("%s: %s (%d bytes)\n" % (name, files[name], len(data)))
            else:
                summary.write("%s: %s\n" % (name, data.decode("latin-1")))
    return case


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--first", type=int, default=0)
    parser.add_argument("--count", type=int, default=1)
    parser.add_argument("--out", help="the file to write the cases to (default: stdout)")
    parser.add_argument("--dump", metavar="DIR", help="write case FIRST's files to DIR")
    args = parser.parse_args()
    if args.dump:
        dump_case(args.seed, args.first, args.dump)
        return 0
    if args.out:
        with open(args.out, "wb") as out:
            write_cases(out, args.seed, args.first, args.count)
    else:
        write_cases(sys.stdout.buffer, args.seed, args.first, args.count)
        sys.stdout.buffer.flush()
    return 0


if __name__ == "__main__":
    sys.exit(main())
