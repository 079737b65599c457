#!/usr/bin/env python3
"""Writes the seed corpora under tests/fuzz/corpus/<target>/: the cases the unit tests
and the sample messages exercise, in each target's input format (see the targets'
header comments). Run again after adding cases; libFuzzer grows its own corpus from
these in build/fuzz/corpus/."""
import base64
import glob
import hashlib
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
HERE = os.path.join(ROOT, "tests", "fuzz")
DEFAULTS = 0x7D  # the options byte with every option on but CombineMultiLines, TranslateUtf8
RAW = 0x10  # translate_incoming's mode bit for TranslateRawHeaders
REPAIR = 0x20  # and for RepairCharsetLabels
LABELS = 0x02  # declared_charset's options bit for the registry's labels
UTF8 = 0x80  # TranslateUtf8

RUSSIAN = "Привет, отчёт за квартал"


def b_word(charset, codec, text):
    return "=?%s?B?%s?=" % (charset, base64.b64encode(text.encode(codec)).decode())


def q_word(charset, codec, text):
    body = "".join(
        chr(b) if chr(b).isalnum() else ("_" if b == 32 else "=%02X" % b)
        for b in text.encode(codec))
    return "=?%s?Q?%s?=" % (charset, body)


WORDS = [
    b_word("koi8-r", "koi8_r", RUSSIAN), q_word("KOI8-R", "koi8_r", RUSSIAN),
    b_word("windows-1251", "cp1251", RUSSIAN), q_word("iso-8859-5", "iso8859_5", RUSSIAN),
    b_word("cp866", "cp866", RUSSIAN), q_word("ibm866", "cp866", "ёЁ"),
    b_word("UNKNOWN", "koi8_r", RUSSIAN), q_word("dos-866", "cp866", RUSSIAN),
    "=?koi8-r?B?8tXT08vJyg==?=", "=?koi8-r?B?8tXT?=", "=?koi8-r?X?abc?=",
    "=?iso-8859-1?Q?caf=E9?=", "=?koi8-r", "x=?y", "=??Q?a?=", "=?koi8-r?Q?a\rb?=",
    "=?koi8-r?B?8tXT?= =?koi8-r?B?8tXT?=", "=?koi8-r?B?8tXT?==?koi8-r?B?8tXT?=",
    "<=?koi8-r?B?PA==?=>", "=?koi8-r?Q?a=3Cb?=", "=?koi8-r?Q?a=00b=0D=0A?=",
    "=?koi8-r?Q?ab=\r\ncd?=", "=?+7?q?=F2=D5?=", "=?us-ascii?b?QQ?=", "=?koi8-r?B?8s!XT 1A==",
    "=?koi8-r?Q?a==3Db?=", "Hello world\n",
    # UTF-8, converted while TranslateUtf8 is on; a character split between two words.
    b_word("utf-8", "utf-8", RUSSIAN), q_word("UTF-8", "utf-8", RUSSIAN + " — «№» 😀"),
    "=?utf-8?B?0J/RgNC4?= =?utf-8?B?0LLQtdGC?=", "=?utf-8?Q?=D0?= =?utf-8?Q?=9F?=",
    "=?utf-8?Q?=C0=AF=ED=A0=80=F0=9F?=\t=?koi8-r?Q?=A3?=", "=?UNKNOWN?Q?=D0=9F?=",
]
HEADERS = ("From: a\r\nContent-Type: text/plain; charset=\"KOI8-R\"\r\n"
           "Subject: =?koi8-r?B?8tXT?=\r\n")
DECLARED = [
    HEADERS, "Content-Type: text/plain; charset = cp866; format=flowed\r\n",
    "Content-Type: text/plain; charset=utf-8\r\n", "Content-Type: text/plain; charset=\"UTF-8\"\r\n",
    "Content-Type: text/html; charset=koi8-r\r\n",
    "X-Content-Type: a\r\nContent-Type: text/plain; charset=koi8-r\r\n",
    "Content-Type: text/plain; charset koi8-r", "Content-Type: text/plain; charset=koi8-r ;",
    "Content-Type: text/plain; charset=\tkoi8-r", "Content-Type: text/plain; charset='koi8-r'",
    "content-type: text/plain;\r\n charset=koi8-r\r\n", "Content-Type: x; charset=\"\"",
    # Labels mailers write: known while labels are repaired.
    "Content-Type: text/plain; charset=cp1251\r\n", "Content-Type: text/plain; charset=koi8-r*ru\r\n",
    "Content-Type: text/plain; charset=x-mac-cyrillic\r\n",
]
SUBJECTS = [
    "From: a\r\nSubject: =?koi8-r?B?8sXT?=\r\n =?koi8-r?B?8sXT?=\r\nTo: b\r\n",
    "X-Subject: no\r\nSubject:yes\r\n", "subject: lower case\r\n",
    "Subject: x\r\n\r\n1 body\r\nbody2\r\n", "Subject: a\r\n\tb\r\n-c\r\n9d\r\nX: y",
    "Subject: Hello\r\nFrom: a", "Subject: last line\r\n", "Subject: bare\nFrom: a\n",
    "Subject:", "Subject: \xf0\xd2\xc9\r\n\xd7\xc5\xd4\r\n",
]
MESSAGES = [
    "From: a\r\nSubject: =?koi8-r?B?8tXT?=\r\n\r\nbody\r\n",
    "To: a\r\nSubject: b\r\n\r\nbody",
    "Subject: a\r\n\tb\r\nX: <=?koi8-r?B?PA==?=>\r\n &nbsp;&nbsp;c\r\n\r\n=?koi8-r?B?8tXT?=\r\n",
    "Subject: plain\r\nFrom: b\r\n",
    "Subject: =?koi8-r?Q?=00=0D=0A?=\r\n\r\n\r\n\x1a\n\r",
    "Subject: " + "x" * 1015 + "=?koi8-r?B?8tXT08vJyg==?=\r\n\r\nbody\r\n",
    "Subject: " + "y" * 1014 + "\r\n\r\nbody\r\n",
    "Subject: nul\0here =?koi8-r?B?8tXT?=\r\n\r\n",
    "Content-Type: text/plain; charset=koi8-r\r\nSubject: \xf0\xd2\xc9\r\n"
    "X: =?UNKNOWN?B?8tXT?=\r\n\r\nbody\r\n",
    "Subject: bare\nX: =?koi8-r?B?8tXT?=\n\nbody\n",
    "\r\nbody only\r\n",
    # Labels that do not fit their bytes: Windows-1251 as koi8-r, KOI8-R as utf-8 and as
    # a declared windows-1251, UTF-8 as koi8-r; a label with a language suffix.
    "From: " + b_word("koi8-r", "cp1251", "Иван") + "\r\nSubject: " +
    b_word("koi8-r", "cp1251", RUSSIAN) + "\r\n\r\nbody\r\n",
    "Subject: " + b_word("utf-8", "koi8_r", RUSSIAN) + "\r\n\r\nbody\r\n",
    "Content-Type: text/plain; charset=windows-1251\r\nSubject: " + "Привет".encode("koi8_r").decode("latin-1") +
    "\r\nX: " + b_word("UNKNOWN", "koi8_r", RUSSIAN) + "\r\n\r\nbody\r\n",
    "Subject: " + b_word("koi8-r", "utf-8", RUSSIAN) + " " + q_word("koi8-r*ru", "koi8_r", "ёЁ") +
    "\r\n\r\nbody\r\n",
]
# Mail as the mail client sends it, for the outgoing labels: Windows-1251 under its
# Latin-1 labels, raw 8-bit names, a multipart body with an attachment.
CLIENT = [
    "From: " + q_word("iso-8859-1", "cp1251", "Иван Петров") + " <ivan@example.ru>\r\nSubject: " +
    q_word("iso-8859-1", "cp1251", RUSSIAN) + "\r\nContent-Type: text/plain; charset=\"iso-8859-1\"\r\n"
    "Content-Transfer-Encoding: quoted-printable\r\n\r\n=CF=F0=E8=E2=E5=F2!\r\n",
    "To: " + "Ольга".encode("cp1251").decode("latin-1") + " <o@x.ru>, \"" +
    "Петров, Иван".encode("cp1251").decode("latin-1") + "\" <p@x.ru> (c)\r\nSubject: " +
    RUSSIAN.encode("cp1251").decode("latin-1") + "\r\nMIME-Version: 1.0\r\n"
    "Content-Type: multipart/mixed; boundary=\"=_b\"\r\n\r\n--=_b\r\n"
    "Content-Type: text/plain; charset=us-ascii\r\n\r\n" + RUSSIAN.encode("cp1251").decode("latin-1") +
    "\r\n--=_b\r\nContent-Type: application/msword; name=\"" +
    "Отчёт.doc".encode("cp1251").decode("latin-1") + "\"\r\nContent-Disposition: attachment;"
    " filename=\"" + "Отчёт.doc".encode("cp1251").decode("latin-1") + "\"\r\n"
    "Content-Transfer-Encoding: base64\r\n\r\nz/Do4uXy\r\n--=_b--\r\n",
    "Subject: Gr\xfc\xdfe aus M\xfcnchen\r\nContent-Type: text/plain\r\n\r\nSch\xf6ne Tage f\xfcr euch\r\n",
]
OUTGOING = (0x07, 0x03, 0x05, 0x06)  # stamp_outgoing's options: all, labels off, no stamp, off


def write(target, name, data):
    d = os.path.join(HERE, "corpus", target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


def latin(s):
    return s.encode("latin-1")


def main():
    for i, w in enumerate(WORDS):
        src = latin("Subject: " + w + "\n") if i % 2 else latin(w)
        for mode in range(8):
            opts = DEFAULTS | (UTF8 if mode % 2 else 0)
            write("decode_encoded_words", "w%02d-m%d" % (i, mode),
                  bytes([opts, mode]) + src + b"\0" + latin(HEADERS))
        write("decode_encoded_words", "w%02d-off" % i, bytes([0, 3]) + src)
        for mode in (1, 6):  # a declared utf-8 for the UNKNOWN words
            write("decode_encoded_words", "w%02d-u%d" % (i, mode),
                  bytes([DEFAULTS | UTF8, mode]) + src + b"\0" + latin(DECLARED[2]))
        # The encoded text alone, after the word's third question mark.
        parts = w.split("?")
        if len(parts) >= 4 and parts[2].upper() in ("Q", "B"):
            target = "decode_q" if parts[2].upper() == "Q" else "decode_b"
            text = latin("?".join(parts[3:]))
            for charset in (1, 2, 0, 13):
                write(target, "w%02d-c%d" % (i, charset), bytes([charset]) + text)
    for i, h in enumerate(DECLARED):
        for opts in (DEFAULTS, DEFAULTS | UTF8) + ((DEFAULTS | UTF8 | LABELS,) if i >= 12 else ()):
            write("declared_charset", "d%02d-o%02x" % (i, opts), bytes([opts]) + latin(h))
    for i, s in enumerate(SUBJECTS):
        write("extract_subject", "s%02d" % i, latin(s))
    for i, m in enumerate(MESSAGES):
        messages = [("m%02d" % i, latin(m))]
        for tag, message in messages:
            add_message(tag, message, i >= 11)
    for i, m in enumerate(CLIENT):
        for opts in OUTGOING:
            write("stamp_outgoing", "c%02d-o%02x" % (i, opts), bytes([opts]) + latin(m))
    add_bodies()
    samples = os.path.join(ROOT, "samples")
    for old in glob.glob(os.path.join(HERE, "corpus", "*", "sample-*")):
        os.remove(old)  # the samples may have changed since
    if os.path.isdir(samples):
        for name in sorted(n for n in os.listdir(samples) if n.endswith(".msg")):
            with open(os.path.join(samples, name), "rb") as f:
                message = f.read()
            add_message("sample-" + hashlib.sha1(message).hexdigest()[:8], message)
    return 0


# translate_incoming's body mode: the Content-Type of each selector byte (the fuzz
# target's kContentTypes), and bodies in the charsets they name.
BODY = 0x80
LETTER = "Добрый день, коллеги!\r\nОтчёт за квартал «в срок» — во вложении.\r\n"
BODIES = [(2, "koi8_r"), (3, "koi8_u"), (4, "cp1251"), (5, "utf-8"), (6, "cp866"),
          (7, "iso8859_5"), (8, "mac_cyrillic"), (0, "koi8_r"), (1, "cp866"), (2, "cp1251"),
          (5, "koi8_r"), (9, "cp1251"), (11, "utf-8"), (12, "koi8_r"), (13, "koi8_r"),
          (19, "koi8_r")]


def add_bodies():
    for selector, codec in BODIES:
        text = LETTER if codec in ("utf-8", "cp1251", "mac_cyrillic") else \
            LETTER.replace("«", '"').replace("»", '"').replace("—", "-")
        for opts in (0x07, 0x0F, 0x00):
            write("translate_incoming", "body-s%02d-%s-o%02x" % (selector, codec, opts),
                  bytes([opts, BODY, selector]) + text.encode(codec))
    html = ("<html><body><p>" + LETTER.replace("\r\n", "<br>\r\n") + "</p></body></html>\r\n")
    parts = (b"preamble\r\n--b\r\nContent-Type: text/plain; charset=koi8-r\r\n\r\n" +
             LETTER.replace("«", '"').replace("»", '"').replace("—", "-").encode("koi8_r") +
             b"\r\n--b\r\nContent-Type: text/html; charset=utf-8\r\n\r\n" + html.encode() +
             b"\r\n--b\r\nContent-Type: application/pdf\r\nContent-Transfer-Encoding: base64\r\n\r\n"
             b"JVBERi0xLjQK\r\n--b--\r\n")
    write("translate_incoming", "body-multipart", bytes([0x07, BODY, 15]) + parts)


def add_message(tag, message, repaired=False):
    head = message.split(b"\r\n\r\n", 1)[0]
    write("extract_subject", tag, head)
    write("declared_charset", tag, bytes([DEFAULTS | UTF8]) + head)
    content_type = b"1.0" + b"text" + b"plain"
    for opts in (DEFAULTS, DEFAULTS | 2 | UTF8, 0xFF & ~1):
        for mode in (0, 1, 3, 5, 1 | RAW) + ((1 | RAW | REPAIR, 5 | REPAIR) if repaired else ()):
            write("translate_incoming", "%s-o%02x-m%d" % (tag, opts, mode),
                  bytes([opts, mode, 3, 4, 5]) + content_type + message)
    for opts in OUTGOING:
        write("stamp_outgoing", "%s-o%02x" % (tag, opts), bytes([opts]) + message)


if __name__ == "__main__":
    sys.exit(main())
