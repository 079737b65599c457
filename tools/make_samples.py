#!/usr/bin/env python3
"""Writes the sample messages: realistic Russian mail with CR LF line ends.

As mailers do, a space between two encoded words is encoded inside the first: the
blanks between adjacent encoded words are dropped when they are decoded (RFC 2047).

Beside them it writes expected.json: for each sample, written out by hand from the texts
its sender wrote, the header lines a reader should see once the plug-in has run, what
the subject box should show, and the first lines of the body (up to twelve that hold
something) as the reader should see them (the demo's check compares the demo's report
with them).

Run from anywhere: python3 tools/make_samples.py. The .msg files and expected.json are
committed; this script is how they were made, so their bytes can be reviewed and remade.
"""
import base64
import json
import os
import quopri
from email.header import Header

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "samples")


def b_word(text, charset, label=None):
    data = base64.b64encode(text.encode(charset)).decode("ascii")
    return "=?%s?B?%s?=" % (label or charset, data)


def q_word(text, charset, label=None):
    data = quopri.encodestring(text.encode(charset), quotetabs=False, header=True)
    return "=?%s?Q?%s?=" % (label or charset, data.decode("ascii"))


def client_word(text):
    """A header text as the mail client writes it on a Russian Windows: its Windows-1251
    bytes in one Q word labelled iso-8859-1, every byte that is no letter or digit
    quoted."""
    data = "".join(chr(b) if chr(b).isascii() and chr(b).isalnum() else "=%02X" % b
                   for b in text.encode("cp1251"))
    return "=?iso-8859-1?Q?%s?=" % data


def folded(name, text, charset):
    """A long header as a standard encoder writes it: encoded words of at most 76
    characters, one per folded line."""
    value = Header(text, charset, header_name=name).encode(linesep="\r\n")
    return name + ": " + value


# The first lines of each incoming sample's body, as its reader should see them.
BODY_LINES = 12
BODIES = {}


def message(headers, body, body_charset, name=None):
    """Header lines (str, or bytes for 8-bit ones), an empty line, the body (its lines
    read as the sender wrote them, kept in BODIES when the sample has a `name`)."""
    out = b""
    for h in headers:
        out += (h if isinstance(h, bytes) else h.encode("ascii")) + b"\r\n"
    out += b"\r\n"
    out += "\r\n".join(body).encode(body_charset) + b"\r\n"
    if name is not None:
        BODIES[name] = [line for line in body if line][:BODY_LINES]
    return out


def multipart(name, headers, boundary, preamble, parts):
    """A multipart message: header lines, the preamble, and parts of (header lines, body
    lines, charset); the reader sees the boundaries and part headers as they are and each
    text as its sender wrote it."""
    lines = [preamble]
    raw = b"\r\n".join(h.encode("ascii") for h in headers) + b"\r\n\r\n" + preamble.encode() + b"\r\n"
    for part_headers, body, charset in parts:
        lines += ["--" + boundary] + part_headers + body
        raw += ("--" + boundary + "\r\n" + "\r\n".join(part_headers) + "\r\n\r\n").encode("ascii")
        raw += "\r\n".join(body).encode(charset) + b"\r\n"
    lines.append("--" + boundary + "--")
    raw += ("--" + boundary + "--\r\n").encode("ascii")
    BODIES[name] = [line for line in lines if line][:BODY_LINES]
    return raw


SAMPLES = {
    "01-koi8r-base64.msg": message(
        [
            "From: " + b_word("Иван Петров", "koi8-r") + " <ivan@example.ru>",
            "To: olga@example.ru",
            "Subject: " + b_word("Встреча в пятницу", "koi8-r"),
            "Date: Mon, 14 Mar 2005 10:12:00 +0300",
            "MIME-Version: 1.0",
            "Content-Type: text/plain; charset=koi8-r",
            "Content-Transfer-Encoding: 8bit",
        ],
        ["Ольга, добрый день!", "", "Встречаемся в пятницу в 15:00.", "Иван"],
        "koi8-r",
        "01-koi8r-base64.msg",
    ),
    "02-koi8r-quoted.msg": message(
        [
            "From: " + q_word("Бухгалтерия", "koi8-r", "KOI8-R") + " <buh@example.ru>",
            "To: director@example.ru",
            "Subject: " + q_word("Отчёт за март", "koi8-r", "KOI8-R"),
            "Date: Fri, 01 Apr 2005 09:00:00 +0400",
            "MIME-Version: 1.0",
            "Content-Type: text/plain; charset=\"KOI8-R\"",
        ],
        ["Отчёт за март во вложении.", "Цены <без НДС>."],
        "koi8-r",
        "02-koi8r-quoted.msg",
    ),
    "03-cp866-iso8859-5.msg": message(
        [
            "From: " + b_word("Сергей ", "cp866") + " " + q_word("Кузнецов", "cp866", "ibm866")
            + " <sk@example.ru>",
            "To: " + q_word("Отдел кадров", "iso-8859-5") + " <hr@example.ru>",
            "Subject: " + q_word("Заявление ", "iso-8859-5") + " " + b_word("на отпуск", "cp866",
                                                                           "dos-866"),
            "MIME-Version: 1.0",
            "Content-Type: text/plain; charset=iso-8859-5",
        ],
        ["Прошу предоставить отпуск с 1 июня."],
        "iso-8859-5",
        "03-cp866-iso8859-5.msg",
    ),
    "04-unknown-declared.msg": message(
        [
            "From: office@example.ru",
            "To: all@example.ru",
            "Subject: " + b_word("Собрание в среду", "cp866", "UNKNOWN"),
            "MIME-Version: 1.0",
            "Content-Type: text/plain; charset=cp866",
        ],
        ["Собрание переносится на среду."],
        "cp866",
        "04-unknown-declared.msg",
    ),
    "05-folded.msg": message(
        [
            "From: " + b_word("Мария Соколова", "koi8-r") + " <maria@example.ru>",
            "To: " + b_word("Коллеги", "koi8-r") + " <team@example.ru>,",
            "\t" + q_word("Руководство", "koi8-r") + " <boss@example.ru>",
            "Subject: " + b_word("Итоги квартала: ", "koi8-r"),
            " " + b_word("план выполнен ", "koi8-r"),
            "\t" + q_word("на 112%", "koi8-r"),
            "MIME-Version: 1.0",
            "Content-Type: text/plain; charset=koi8-r",
        ],
        ["Коллеги, спасибо всем!"],
        "koi8-r",
        "05-folded.msg",
    ),
    "06-plain-koi8r.msg": message(
        [
            "From: petr@example.ru",
            "To: anna@example.ru",
            b"Subject: " + "Привет из Москвы".encode("koi8-r"),
            "MIME-Version: 1.0",
            "Content-Type: text/plain; charset=koi8-r",
        ],
        ["Анна, привет!"],
        "koi8-r",
        "06-plain-koi8r.msg",
    ),
    "07-outgoing.msg": None,  # written by outgoing_message() below
    "08-utf8.msg": message(
        [
            "From: " + b_word("Алексей Смирнов", "utf-8", "UTF-8") + " <alex@example.ru>",
            "To: " + q_word("Отдел продаж", "utf-8") + " <sales@example.ru>",
            "Subject: " + b_word("Счёт № 42 — к оплате", "utf-8", "UTF-8"),
            "Date: Tue, 03 Sep 2024 11:20:00 +0300",
            "MIME-Version: 1.0",
            "Content-Type: text/plain; charset=utf-8",
            "Content-Transfer-Encoding: 8bit",
        ],
        ["Добрый день! Счёт во вложении."],
        "utf-8",
        "08-utf8.msg",
    ),
    "09-long-subject.msg": message(
        [
            "From: news@example.ru",
            "To: reader@example.ru",
            folded("Subject", "Приглашение на конференцию «Почта и кодировки» в Новосибирске, "
                   "12–14 сентября", "utf-8"),
            "MIME-Version: 1.0",
            "Content-Type: text/plain; charset=utf-8",
        ],
        ["Программа конференции во вложении."],
        "utf-8",
        "09-long-subject.msg",
    ),
    "10-koi8u.msg": message(
        [
            "From: " + b_word("Олена Коваленко", "koi8-u") + " <olena@example.com.ua>",
            "To: " + q_word("Євген Ґудзь", "koi8-u", "KOI8-U") + " <yevhen@example.com.ua>",
            "Subject: " + b_word("Єдиний звіт: ґрунти і їхня якість", "koi8-u"),
            "MIME-Version: 1.0",
            "Content-Type: text/plain; charset=koi8-u",
        ],
        ["Звіт у додатку."],
        "koi8-u",
        "10-koi8u.msg",
    ),
    "11-raw-koi8r.msg": message(
        [
            b"From: " + "Пётр Иванов".encode("koi8-r") + b" <petr@example.ru>",
            b"To: " + "Анна Сидорова".encode("koi8-r") + b" <anna@example.ru>",
            b"Subject: " + "Счёт на оплату за май".encode("koi8-r"),
            "MIME-Version: 1.0",
            "Content-Type: text/plain; charset=koi8-r",
            "Content-Transfer-Encoding: 8bit",
        ],
        ["Анна, счёт во вложении."],
        "koi8-r",
        "11-raw-koi8r.msg",
    ),
    "12-raw-utf8.msg": message(
        [
            b"From: " + "Дмитрий Орлов".encode("utf-8") + b" <dima@example.ru>",
            "To: team@example.ru",
            b"Subject: " + "Планёрка переносится на среду".encode("utf-8"),
            "MIME-Version: 1.0",
            "Content-Type: text/plain; charset=utf-8",
            "Content-Transfer-Encoding: 8bit",
        ],
        ["Коллеги, планёрка в среду в 10:00."],
        "utf-8",
        "12-raw-utf8.msg",
    ),
    "13-today-utf8.msg": message(
        [
            "From: " + b_word("Екатерина Волкова", "utf-8", "UTF-8") + " <k.volkova@example.ru>",
            "To: team@example.ru",
            "Subject: " + b_word("Итоги встречи и план на неделю", "utf-8", "UTF-8"),
            "Date: Wed, 12 Feb 2025 09:41:00 +0300",
            "MIME-Version: 1.0",
            "Content-Type: text/plain; charset=\"UTF-8\"; format=flowed",
            "Content-Transfer-Encoding: 8bit",
        ],
        ["Коллеги, добрый день!", "", "Коротко об итогах вчерашней встречи:",
         "— макет сайта утверждён, правки до пятницы;",
         "— «Отчёт за квартал» сдаём 20 февраля;",
         "— следующая встреча в понедельник в 10:00.", "", "Спасибо всем!", "-- ",
         "Екатерина Волкова, руководитель проекта"],
        "utf-8",
        "13-today-utf8.msg",
    ),
    "14-koi8r-letter.msg": message(
        [
            "From: " + b_word("Сергей Морозов", "koi8-r") + " <morozov@example.ru>",
            "To: kb@example.ru",
            "Subject: " + b_word("Re: Отчёт по серверам", "koi8-r"),
            "Date: Thu, 17 Oct 2002 23:05:12 +0400",
            "MIME-Version: 1.0",
            "Content-Type: text/plain; charset=koi8-r",
            "Content-Transfer-Encoding: 8bit",
            "User-Agent: Mutt/1.4i",
        ],
        ["Привет!", "", "> Когда будет готов отчёт по серверам?", "",
         "Отчёт будет готов к понедельнику. Два сервера пришлось перенести",
         "в другую стойку, поэтому данные за неделю неполные.", "", "-- ", "Сергей"],
        "koi8-r",
        "14-koi8r-letter.msg",
    ),
    # A correspondent who uses the same mail client on a Russian Windows: it labels every
    # 8-bit header text, and the body, iso-8859-1, whatever the bytes are.
    "15-same-client-latin1.msg": message(
        [
            "From: " + client_word("Наталья Смирнова") + " <natalia@example.ru>",
            "To: olga@example.ru",
            "Subject: " + client_word("Фотографии с дачи, как договаривались"),
            "Date: Sat, 21 May 2005 19:40:00 +0400",
            "X-Mailer: QUALCOMM Windows Eudora Version 7.1.0.9",
            "MIME-Version: 1.0",
            "Content-Type: text/plain; charset=\"iso-8859-1\"; format=flowed",
            "Content-Transfer-Encoding: 8bit",
        ],
        ["Оля, привет!", "",
         "Фотографии с дачи во вложении, как договаривались. Яблоки в этом году",
         "уродились на славу, приезжайте в субботу.", "", "Наташа"],
        "cp1251",
        "15-same-client-latin1.msg",
    ),
    "16-multipart-alternative.msg": multipart(
        "16-multipart-alternative.msg",
        [
            "From: " + b_word("Интернет-магазин «Техника»", "utf-8") + " <shop@example.ru>",
            "To: buyer@example.ru",
            "Subject: " + b_word("Ваш заказ № 1024 отправлен", "utf-8"),
            "MIME-Version: 1.0",
            "Content-Type: multipart/alternative; boundary=\"----=_Part_1024\"",
        ],
        "----=_Part_1024",
        "This is a multi-part message in MIME format.",
        [(["Content-Type: text/plain; charset=koi8-r", "Content-Transfer-Encoding: 8bit"],
          ["", "Здравствуйте!", "Ваш заказ N 1024 отправлен, курьер привезёт его завтра."],
          "koi8-r"),
         (["Content-Type: text/html; charset=utf-8", "Content-Transfer-Encoding: 8bit"],
          ["", "<html><body><p>Здравствуйте!</p>",
           "<p>Ваш заказ № 1024 отправлен, курьер привезёт его завтра.</p></body></html>"],
          "utf-8")],
    ),
}


def client_word(text):
    """A display name or subject as the mail client writes it on a Russian Windows: its
    Windows-1251 bytes in a Q word labelled iso-8859-1."""
    data = text.encode("cp1251")
    return "=?iso-8859-1?Q?%s?=" % "".join(
        chr(b) if chr(b).isalnum() and b < 0x80 else "_" if b == 0x20 else "=%02X" % b
        for b in data)


# The message the mail client sends: Latin-1 labels on Windows-1251 text, the attachment's
# name raw 8-bit.
OUTGOING = {
    "from": ("Иван Петров", "user@example.ru"),
    "to": ("Ольга", "friend@example.ru"),
    "subject": "Фотографии с дачи",
    "text": ["Привет! Посылаю фотографии.", "", "До встречи."],
    "attachment": "Дача.jpg",
}
BOUNDARY = b"=====================_20050314==_"


def outgoing_message():
    m = OUTGOING
    head = ("From: " + client_word(m["from"][0]) + " <" + m["from"][1] + ">\r\n"
            "To: " + client_word(m["to"][0]) + " <" + m["to"][1] + ">\r\n"
            "Subject: " + client_word(m["subject"]) + "\r\n"
            "MIME-Version: 1.0\r\n"
            "Content-Type: multipart/mixed;\r\n\tboundary=\"" + BOUNDARY.decode() + "\"\r\n\r\n")
    name = m["attachment"].encode("cp1251")
    photo = base64.b64encode(bytes(range(0xFF, 0xD7, -1)) + b"JFIF").decode()
    return (head.encode("ascii") + b"--" + BOUNDARY + b"\r\n"
            b"Content-Type: text/plain; charset=\"iso-8859-1\"; format=flowed\r\n"
            b"Content-Transfer-Encoding: 8bit\r\n\r\n" +
            "\r\n".join(m["text"]).encode("cp1251") + b"\r\n\r\n--" + BOUNDARY + b"\r\n"
            b"Content-Type: image/jpeg; name=\"" + name + b"\"\r\n"
            b"Content-Transfer-Encoding: base64\r\n"
            b"Content-Disposition: attachment; filename=\"" + name + b"\"\r\n\r\n" +
            photo.encode("ascii") + b"\r\n--" + BOUNDARY + b"--\r\n")


SAMPLES["07-outgoing.msg"] = outgoing_message()


def recipient_view(latin):
    """What a recipient's mailer shows of the outgoing message: with the labels the plug-in
    gives, the sender's text; with the client's own, the bytes read as Latin-1, and the raw
    8-bit name as the replacement characters Python's email puts in its place."""
    m = OUTGOING
    shown = (lambda t: t.encode("cp1251").decode("latin-1")) if latin else (lambda t: t)
    name = "\ufffd" * 4 + ".jpg" if latin else m["attachment"]
    return (["From: %s <%s>" % (shown(m["from"][0]), m["from"][1]),
             "To: %s <%s>" % (shown(m["to"][0]), m["to"][1]),
             "Subject: " + shown(m["subject"])] +
            ["Text: " + shown(line) for line in m["text"] if line] + ["Attachment: " + name])


# What each message reads as with the plug-in: its header lines (the sender's text, the
# folded lines of one encoded text joined, the others as they are) and the subject box
# (the subject taken from the header block: a line end after it becomes a space).
# The outgoing message is sent with the labels its text needs and the stamp line before
# the empty line.
STAMP = "X-Larkspindle-Plugin-Info: v2.03.00"
READS = {
    "01-koi8r-base64.msg": (
        ["From: Иван Петров <ivan@example.ru>", "To: olga@example.ru",
         "Subject: Встреча в пятницу", "Date: Mon, 14 Mar 2005 10:12:00 +0300",
         "MIME-Version: 1.0", "Content-Type: text/plain; charset=koi8-r",
         "Content-Transfer-Encoding: 8bit"],
        "Встреча в пятницу "),
    "02-koi8r-quoted.msg": (
        ["From: Бухгалтерия <buh@example.ru>", "To: director@example.ru",
         "Subject: Отчёт за март", "Date: Fri, 01 Apr 2005 09:00:00 +0400", "MIME-Version: 1.0",
         "Content-Type: text/plain; charset=\"KOI8-R\""],
        "Отчёт за март "),
    "03-cp866-iso8859-5.msg": (
        ["From: Сергей Кузнецов <sk@example.ru>", "To: Отдел кадров <hr@example.ru>",
         "Subject: Заявление на отпуск", "MIME-Version: 1.0",
         "Content-Type: text/plain; charset=iso-8859-5"],
        "Заявление на отпуск "),
    "04-unknown-declared.msg": (
        ["From: office@example.ru", "To: all@example.ru", "Subject: Собрание в среду",
         "MIME-Version: 1.0", "Content-Type: text/plain; charset=cp866"],
        "Собрание в среду "),
    "05-folded.msg": (
        ["From: Мария Соколова <maria@example.ru>", "To: Коллеги <team@example.ru>,",
         "\tРуководство <boss@example.ru>", "Subject: Итоги квартала: план выполнен на 112%",
         "MIME-Version: 1.0", "Content-Type: text/plain; charset=koi8-r"],
        "Итоги квартала: план выполнен на 112% "),
    "06-plain-koi8r.msg": (
        ["From: petr@example.ru", "To: anna@example.ru", "Subject: Привет из Москвы",
         "MIME-Version: 1.0", "Content-Type: text/plain; charset=koi8-r"],
        "Привет из Москвы "),
    "07-outgoing.msg": (
        ["From: " + client_word(OUTGOING["from"][0]).replace("iso-8859-1", "windows-1251") +
         " <user@example.ru>",
         "To: " + client_word(OUTGOING["to"][0]).replace("iso-8859-1", "windows-1251") +
         " <friend@example.ru>",
         "Subject: " + client_word(OUTGOING["subject"]).replace("iso-8859-1", "windows-1251"),
         "MIME-Version: 1.0", "Content-Type: multipart/mixed;",
         '\tboundary="' + BOUNDARY.decode() + '"', STAMP],
        None),
    "08-utf8.msg": (
        ["From: Алексей Смирнов <alex@example.ru>", "To: Отдел продаж <sales@example.ru>",
         "Subject: Счёт № 42 — к оплате", "Date: Tue, 03 Sep 2024 11:20:00 +0300",
         "MIME-Version: 1.0", "Content-Type: text/plain; charset=utf-8",
         "Content-Transfer-Encoding: 8bit"],
        "Счёт № 42 — к оплате "),
    "09-long-subject.msg": (
        ["From: news@example.ru", "To: reader@example.ru",
         "Subject: Приглашение на конференцию «Почта и кодировки» в Новосибирске, "
         "12–14 сентября", "MIME-Version: 1.0", "Content-Type: text/plain; charset=utf-8"],
        "Приглашение на конференцию «Почта и кодировки» в Новосибирске, 12–14 сентября "),
    "10-koi8u.msg": (
        ["From: Олена Коваленко <olena@example.com.ua>", "To: Євген Ґудзь <yevhen@example.com.ua>",
         "Subject: Єдиний звіт: ґрунти і їхня якість", "MIME-Version: 1.0",
         "Content-Type: text/plain; charset=koi8-u"],
        "Єдиний звіт: ґрунти і їхня якість "),
    "11-raw-koi8r.msg": (
        ["From: Пётр Иванов <petr@example.ru>", "To: Анна Сидорова <anna@example.ru>",
         "Subject: Счёт на оплату за май", "MIME-Version: 1.0",
         "Content-Type: text/plain; charset=koi8-r", "Content-Transfer-Encoding: 8bit"],
        "Счёт на оплату за май "),
    "12-raw-utf8.msg": (
        ["From: Дмитрий Орлов <dima@example.ru>", "To: team@example.ru",
         "Subject: Планёрка переносится на среду", "MIME-Version: 1.0",
         "Content-Type: text/plain; charset=utf-8", "Content-Transfer-Encoding: 8bit"],
        "Планёрка переносится на среду "),
    "13-today-utf8.msg": (
        ["From: Екатерина Волкова <k.volkova@example.ru>", "To: team@example.ru",
         "Subject: Итоги встречи и план на неделю", "Date: Wed, 12 Feb 2025 09:41:00 +0300",
         "MIME-Version: 1.0", "Content-Type: text/plain; charset=\"UTF-8\"; format=flowed",
         "Content-Transfer-Encoding: 8bit"],
        "Итоги встречи и план на неделю "),
    "14-koi8r-letter.msg": (
        ["From: Сергей Морозов <morozov@example.ru>", "To: kb@example.ru",
         "Subject: Re: Отчёт по серверам", "Date: Thu, 17 Oct 2002 23:05:12 +0400",
         "MIME-Version: 1.0", "Content-Type: text/plain; charset=koi8-r",
         "Content-Transfer-Encoding: 8bit", "User-Agent: Mutt/1.4i"],
        "Re: Отчёт по серверам "),
    "15-same-client-latin1.msg": (
        ["From: Наталья Смирнова <natalia@example.ru>", "To: olga@example.ru",
         "Subject: Фотографии с дачи, как договаривались",
         "Date: Sat, 21 May 2005 19:40:00 +0400",
         "X-Mailer: QUALCOMM Windows Eudora Version 7.1.0.9", "MIME-Version: 1.0",
         "Content-Type: text/plain; charset=\"iso-8859-1\"; format=flowed",
         "Content-Transfer-Encoding: 8bit"],
        "Фотографии с дачи, как договаривались "),
    "16-multipart-alternative.msg": (
        ["From: Интернет-магазин «Техника» <shop@example.ru>", "To: buyer@example.ru",
         "Subject: Ваш заказ № 1024 отправлен", "MIME-Version: 1.0",
         "Content-Type: multipart/alternative; boundary=\"----=_Part_1024\""],
        "Ваш заказ № 1024 отправлен "),
}


def main():
    for name, data in SAMPLES.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)
    assert sorted(READS) == sorted(SAMPLES), "every sample needs what it should read as"
    expected = {}
    for name, (lines, box) in sorted(READS.items()):
        expected[name] = {"header": lines, "subject box": box}
        if name in BODIES:
            expected[name]["body"] = BODIES[name]
    # For mail being sent, what a recipient's mailer shows of it without and with the plug-in.
    expected["07-outgoing.msg"]["recipient"] = {"without": recipient_view(True),
                                                "with": recipient_view(False)}
    with open(os.path.join(HERE, "expected.json"), "w", encoding="utf-8", newline="\n") as f:
        json.dump(expected, f, ensure_ascii=False, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
