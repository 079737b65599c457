#!/usr/bin/env python3
"""Writes the message files the file-pass benchmarks translate (CR LF lines):
  OUTDIR/headers.msg  every corpus line as one header line, the empty line, a short body;
  OUTDIR/body.msg     a few header lines with encoded words, the empty line, then
                      BODY_BYTES pseudo-random bytes (deterministic);
  OUTDIR/attachment.msg  a message as the mail client sends it: Windows-1251 under its
                      Latin-1 labels, a text part, and an attachment of BODY_BYTES
                      pseudo-random bytes in base64 under a raw 8-bit name;
  OUTDIR/raw-koi8r.msg and OUTDIR/words-koi8r.msg
                      the corpus lines again, each line's encoded text written raw in
                      KOI8-R in the first, and as KOI8-R encoded words in the second: the
                      same text, either way, for the cost of raw text against words;
  OUTDIR/ascii.msg, OUTDIR/koi8r.msg and OUTDIR/utf8.msg
                      the header lines of body.msg before BODY_BYTES of prose in lines of
                      about 70 characters: English in ASCII, Russian in KOI8-R, Russian in
                      UTF-8 with a quoted word and a dash now and then (deterministic).
Usage: make_messages.py CORPUS OUTDIR BODY_BYTES"""
import base64
import email.header
import os
import random
import sys

corpus_path, outdir, body_bytes = sys.argv[1], sys.argv[2], int(sys.argv[3])
os.makedirs(outdir, exist_ok=True)
with open(corpus_path, "rb") as f:
    lines = f.read().split(b"\n")
if lines and lines[-1] == b"":
    lines.pop()

with open(os.path.join(outdir, "headers.msg"), "wb") as f:
    f.write(b"\r\n".join(lines) + b"\r\n\r\nThe body of a message with a large header block.\r\n")

def koi8r_lines(lines):
    """Each line's text (its words decoded), in raw KOI8-R and in KOI8-R words."""
    raw, words = [], []
    for line in lines:
        name, sep, value = line.partition(b": ")
        if b"=?" not in value:
            raw.append(line)
            words.append(line)
            continue
        text = str(email.header.make_header(email.header.decode_header(value.decode("ascii"))))
        raw.append(name + sep + text.encode("koi8_r", "replace"))
        encoded = email.header.Header(text.encode("koi8_r", "replace").decode("koi8_r"),
                                      "koi8-r", maxlinelen=100000).encode()
        words.append(name + sep + encoded.encode("ascii"))
    return raw, words


raw, words = koi8r_lines(lines)
for name, block in (("raw-koi8r.msg", raw), ("words-koi8r.msg", words)):
    with open(os.path.join(outdir, name), "wb") as f:
        f.write(b"\r\n".join(block) + b"\r\n\r\nBody.\r\n")

head = [b"From: =?koi8-r?B?6dfBziDwxdTSz9c=?= <ivanov@mail.ru>",
        b"To: <petrov@company.ru>",
        b"Subject: =?koi8-r?B?8tXT08vJyiDUxcvT1A==?=",
        b"Date: Tue, 16 Feb 2021 17:52:03 +0400",
        b"Content-Type: text/plain; charset=koi8-r"]
rng = random.Random(20240501)
block = rng.randbytes(1 << 20)
with open(os.path.join(outdir, "body.msg"), "wb") as f:
    f.write(b"\r\n".join(head) + b"\r\n\r\n")
    left = body_bytes
    while left > 0:
        f.write(block[:min(left, len(block))])
        left -= len(block)

# The outgoing translator's worst case: every line of a large attachment read for the
# multipart's delimiter.
def q_word(text):
    return "=?iso-8859-1?Q?%s?=" % "".join(
        chr(b) if chr(b).isalnum() and b < 0x80 else "=%02X" % b for b in text.encode("cp1251"))


name = "Отчёт за квартал.bin".encode("cp1251")
client = ("From: " + q_word("Иван Петров") + " <ivanov@mail.ru>\r\nTo: <petrov@company.ru>\r\n"
          "Subject: " + q_word("Отчёт за квартал") + "\r\nMIME-Version: 1.0\r\n"
          "Content-Type: multipart/mixed;\r\n\tboundary=\"=====================_1==_\"\r\n\r\n"
          "--=====================_1==_\r\n"
          "Content-Type: text/plain; charset=\"iso-8859-1\"\r\n\r\n").encode("ascii")
client += "Отчёт во вложении.\r\n".encode("cp1251") + b"\r\n--=====================_1==_\r\n"
client += (b"Content-Type: application/octet-stream; name=\"" + name + b"\"\r\n"
           b"Content-Transfer-Encoding: base64\r\n"
           b"Content-Disposition: attachment; filename=\"" + name + b"\"\r\n\r\n")
with open(os.path.join(outdir, "attachment.msg"), "wb") as f:
    f.write(client)
    encoded = base64.encodebytes(block).replace(b"\n", b"\r\n")
    left = body_bytes
    while left > 0:
        f.write(encoded[:min(left, len(encoded))])
        left -= len(encoded)
    f.write(b"\r\n--=====================_1==_--\r\n")

ENGLISH = """the of and to in is for on that with as this by be are from at or your we an
order invoice meeting update account security report project team delivery please find
attached below regards thanks next week monday friday budget review""".split()
RUSSIAN = """привет отчёт счёт договор оплата заказ доставка встреча совещание проект срочно
важно вопрос ответ письмо документы файл презентация бюджет квартал месяц неделя новый
список сотрудников отдел бухгалтерия директор клиент поставщик цена скидка и в на с по
не что как это для мы вы они уважаемые коллеги напоминаем просим подтвердить получение
направляем вам приглашение конференция Москва Иван Петров Мария""".split()


def prose(words, size, typographic):
    """About `size` bytes of lines of random words; with `typographic`, one word in a
    hundred in quotes and one a dash."""
    out, n = [], 0
    while n < size:
        line = []
        while sum(len(w) + 1 for w in line) < 70:
            word = rng.choice(words)
            if typographic and rng.random() < 0.01:
                word = "«" + word + "»"
            elif typographic and rng.random() < 0.01:
                word = "—"
            line.append(word)
        text = (" ".join(line) + (". " if rng.random() < 0.3 else "") + "\r\n").encode(
            "utf-8" if typographic or words is ENGLISH else "koi8_r")
        out.append(text)
        n += len(text)
    return b"".join(out)


for name, words, typographic, label in (("ascii.msg", ENGLISH, False, "us-ascii"),
                                        ("koi8r.msg", RUSSIAN, False, "koi8-r"),
                                        ("utf8.msg", RUSSIAN, True, "utf-8")):
    block = prose(words, 1 << 20, typographic)
    block = block[:block.rindex(b"\r\n", 0, 1 << 20) + 2]  # whole lines, repeated
    with open(os.path.join(outdir, name), "wb") as f:
        f.write(b"\r\n".join(head[:-1]) + b"\r\nContent-Type: text/plain; charset=" +
                label.encode() + b"\r\n\r\n")
        left = body_bytes
        while left > 0:
            f.write(block[:min(left, len(block))])
            left -= len(block)
