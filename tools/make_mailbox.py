#!/usr/bin/env python3
"""Writes a deterministic mailbox for the mailbox benchmark (bench/mailbox_bench.cpp):
one message file per message (CR LF lines) and index.txt naming them in order.

    make_mailbox.py OUTDIR [KIND] [COUNT] [SEED]

KIND "ordinary" (the default, COUNT 5000): mail as it arrives today, 15-30 header fields
each (a few Received lines, DKIM and ARC signatures folded over several lines,
Authentication-Results, a From name and a Subject in encoded words, mostly UTF-8, now
and then KOI8-R or Windows-1251, List- headers), a multipart body of 2-40 KB: a text
part and an HTML part, quoted-printable or Base64, the shorter bodies the commoner. KIND "large" (COUNT 200): the same
headers before a body of 1-5.5 MB, a text part and a Base64 attachment.
"""
import base64
import os
import quopri
import random
import sys

out = sys.argv[1]
kind = sys.argv[2] if len(sys.argv) > 2 else "ordinary"
count = int(sys.argv[3]) if len(sys.argv) > 3 else (5000 if kind == "ordinary" else 200)
rng = random.Random(int(sys.argv[4]) if len(sys.argv) > 4 else 20261224)
if kind not in ("ordinary", "large"):
    sys.exit("make_mailbox.py: KIND is ordinary or large")

WORDS = """привет отчёт счёт договор оплата заказ доставка встреча совещание проект срочно
важно вопрос ответ письмо документы файл презентация бюджет квартал месяц неделя новый
список сотрудников отдел бухгалтерия директор клиент поставщик цена скидка акция
предложение компания банк перевод налог зарплата отпуск командировка билеты Москва
Казань Иван Петров Мария Кузнецова поздравляем уважаемые коллеги напоминаем просим
подтвердить получение направляем вам приглашение конференция вебинар регистрация
обновление системы пароль доступ безопасность внимание изменения расписании""".split()
LATIN = """the of and to in is for on that with as this by be are from at or your we
an order invoice meeting update account security report project team delivery""".split()
DOMAINS = ["mail.ru", "yandex.ru", "gmail.com", "company.ru", "example.com", "bk.ru",
           "outlook.com", "list.ru", "inbox.ru", "shop.example.org"]
LOGINS = ["ivanov", "petrov", "s.smirnov", "maria.k", "info", "support", "noreply",
          "news", "billing", "a.popov", "orders", "team"]
NAMES = ["Иван Петров", "Мария Кузнецова", "Служба поддержки", "Интернет-магазин Техника",
         "Ольга Попова", "Бухгалтерия", "Alex Smith", "Sergey Ivanov", "Новости сайта"]
DAYS = ["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"]
MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]
# Labels of today's mail: mostly UTF-8.
CHARSETS = [("utf-8", "utf-8", 60), ("UTF-8", "utf-8", 20), ("koi8-r", "koi8_r", 10),
            ("windows-1251", "cp1251", 10)]


def phrase(lo, hi):
    return " ".join(rng.choice(WORDS) for _ in range(rng.randint(lo, hi)))


def latin(lo, hi):
    return " ".join(rng.choice(LATIN) for _ in range(rng.randint(lo, hi)))


def date():
    return "%s, %d %s %d %02d:%02d:%02d +0300" % (
        rng.choice(DAYS), rng.randint(1, 28), rng.choice(MONTHS), rng.randint(2022, 2026),
        rng.randint(0, 23), rng.randint(0, 59), rng.randint(0, 59))


def addr():
    return "%s@%s" % (rng.choice(LOGINS), rng.choice(DOMAINS))


def words(text):
    """The text as encoded words of at most 75 characters, folded one per line, as
    mailers write them."""
    label, codec, _ = rng.choices(CHARSETS, [w for _, _, w in CHARSETS])[0]
    b = rng.random() < 0.7
    pieces, cur = [], b""
    room = 45 if b else 20  # bytes per word: 60 Base64 characters, or Q with its escapes
    for ch in text:
        enc = ch.encode(codec)
        if len(cur) + len(enc) > room:
            pieces.append(cur)
            cur = b""
        cur += enc
    if cur:
        pieces.append(cur)
    out = []
    for p in pieces:
        if b:
            out.append("=?%s?B?%s?=" % (label, base64.b64encode(p).decode()))
        else:
            q = quopri.encodestring(p, header=True).decode().replace("=\n", "")
            out.append("=?%s?Q?%s?=" % (label, q))
    return "\r\n ".join(out)


def b64_folded(n):
    text = base64.b64encode(rng.randbytes(n)).decode()
    return "\r\n\t".join(text[i:i + 72] for i in range(0, len(text), 72))


def received():
    host = "mx%d.%s" % (rng.randint(1, 30), rng.choice(DOMAINS))
    ip = ".".join(str(rng.randint(1, 254)) for _ in range(4))
    return ("Received: from %s (%s [%s])\r\n\tby mail.%s (Postfix) with ESMTPS id %X\r\n"
            "\tfor <%s>; %s" % (host, host, ip, rng.choice(DOMAINS), rng.getrandbits(40),
                                addr(), date()))


def headers(boundary):
    sender = addr()
    subject = (rng.choice(["", "Re: ", "Fwd: "]) + phrase(3, 9) if rng.random() < 0.8
               else latin(3, 8))
    lines = [received() for _ in range(rng.randint(2, 4))]
    lines += [
        "DKIM-Signature: v=1; a=rsa-sha256; c=relaxed/relaxed; d=%s; s=mail;\r\n"
        "\th=from:to:subject:date:message-id:mime-version;\r\n\tbh=%s;\r\n\tb=%s" % (
            sender.split("@")[1], base64.b64encode(rng.randbytes(32)).decode(), b64_folded(256)),
        "Authentication-Results: mx.%s;\r\n\tdkim=pass header.d=%s;\r\n\tspf=pass"
        " smtp.mailfrom=%s" % (rng.choice(DOMAINS), sender.split("@")[1], sender),
        "Message-ID: <%x.%x@%s>" % (rng.getrandbits(64), rng.getrandbits(32),
                                     sender.split("@")[1]),
        "Date: " + date(),
        "From: %s <%s>" % (words(rng.choice(NAMES)), sender),
        "To: %s" % addr(),
        "Subject: " + (subject if subject.isascii() and rng.random() < 0.7 else words(subject)),
        "MIME-Version: 1.0",
        'Content-Type: multipart/alternative;\r\n\tboundary="%s"' % boundary,
    ]
    optional = [
        "Return-Path: <%s>" % sender,
        "Delivered-To: %s" % addr(),
        "ARC-Seal: i=1; a=rsa-sha256; t=%d; cv=none; d=%s;\r\n\tb=%s" % (
            rng.getrandbits(31), rng.choice(DOMAINS), b64_folded(192)),
        "X-Mailer: %s" % rng.choice(["Mozilla Thunderbird", "Microsoft Outlook 16.0",
                                     "Roundcube Webmail", "Apple Mail (2.3654)"]),
        "List-Unsubscribe: <mailto:unsubscribe@%s>,\r\n <https://%s/u/%x>" % (
            rng.choice(DOMAINS), rng.choice(DOMAINS), rng.getrandbits(64)),
        "List-Id: %s <list.%s>" % (words(phrase(1, 3)), rng.choice(DOMAINS)),
        "Reply-To: %s <%s>" % (words(rng.choice(NAMES)), addr()),
        "X-Spam-Status: No, score=%.1f required=5.0" % (rng.random() * 4),
        "X-Priority: 3",
        "Cc: %s, %s" % (addr(), addr()),
        "Thread-Topic: " + words(phrase(2, 5)),
        "Content-Language: ru-RU",
        "X-Originating-IP: [%d.%d.%d.%d]" % tuple(rng.randint(1, 254) for _ in range(4)),
        "Precedence: bulk",
    ]
    # 15-30 header fields (more lines: many are folded).
    lines += rng.sample(optional, rng.randint(max(0, 15 - len(lines)), len(optional)))
    return "\r\n".join(lines).encode("ascii") + b"\r\n\r\n"


def text_of(size):
    lines, n = [], 0
    while n < size:
        line = phrase(6, 12) if rng.random() < 0.8 else latin(6, 12)
        lines.append(line)
        n += len(line.encode("utf-8")) + 2
    return "\r\n".join(lines)


def part(content_type, text):
    if rng.random() < 0.5:
        body = quopri.encodestring(text.encode("utf-8")).replace(b"\n", b"\r\n")
        encoding = "quoted-printable"
    else:
        data = base64.b64encode(text.encode("utf-8")).decode()
        body = "\r\n".join(data[i:i + 76] for i in range(0, len(data), 76)).encode()
        encoding = "base64"
    return (("Content-Type: %s; charset=utf-8\r\nContent-Transfer-Encoding: %s\r\n\r\n"
             % (content_type, encoding)).encode() + body + b"\r\n")


def body(boundary, size):
    mark = b"--" + boundary.encode()
    if kind == "ordinary":
        text = text_of(size * 10 // 44)  # the two parts' encodings make it about `size`
        html = "<html><body><p>" + text.replace("\r\n", "</p>\r\n<p>") + "</p></body></html>"
        parts = [part("text/plain", text), part("text/html", html)]
    else:
        data = base64.b64encode(rng.randbytes(size * 3 // 4)).decode()
        attachment = ("Content-Type: application/pdf; name=\"file.pdf\"\r\n"
                      "Content-Transfer-Encoding: base64\r\n\r\n").encode() + "\r\n".join(
            data[i:i + 76] for i in range(0, len(data), 76)).encode() + b"\r\n"
        parts = [part("text/plain", text_of(2000)), attachment]
    out = b""
    for p in parts:
        out += mark + b"\r\n" + p
    return out + mark + b"--\r\n"


os.makedirs(out, exist_ok=True)
names = []
for i in range(count):
    boundary = "----=_Part_%d_%x" % (i, rng.getrandbits(48))
    # Bodies of 2-40 KB, the short ones commoner (spread evenly over the sizes' logarithms).
    size = int(2000 * 20 ** rng.random()) if kind == "ordinary" else rng.randint(1000000, 5500000)
    name = "%s-%05d.msg" % (kind, i)
    with open(os.path.join(out, name), "wb") as f:
        f.write(headers(boundary) + body(boundary, size))
    names.append(name)
with open(os.path.join(out, "index.txt"), "w") as f:
    f.write("\n".join(names) + "\n")
