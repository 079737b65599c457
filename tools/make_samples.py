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
    "07-outgoing.msg": message(
        [
            "From: user@example.ru",
            "To: friend@example.ru",
            "Subject: " + b_word("Фотографии с дачи", "windows-1251"),
            "MIME-Version: 1.0",
            "Content-Type: text/plain; charset=windows-1251",
        ],
        ["Привет! Посылаю фотографии.", "", "До встречи."],
        "windows-1251",
    ),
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
    # Outlook Express and others labelled the Windows-1251 text they sent iso-8859-1.
    "15-cp1251-as-latin1.msg": message(
        [
            "From: " + b_word("Ольга Лебедева", "windows-1251") + " <o.lebedeva@example.ru>",
            "To: a.petrov@example.ru",
            "Subject: " + q_word("Приглашение на семинар", "windows-1251"),
            "X-Mailer: Microsoft Outlook Express 6.00.2800.1106",
            "MIME-Version: 1.0",
            "Content-Type: text/plain; charset=\"iso-8859-1\"",
            "Content-Transfer-Encoding: 8bit",
        ],
        ["Здравствуйте, Андрей Петрович!", "",
         "Приглашаем Вас на семинар «Электронный документооборот», который",
         "состоится 5 марта в 11:00 в конференц-зале.", "", "С уважением,", "Ольга Лебедева"],
        "windows-1251",
        "15-cp1251-as-latin1.msg",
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


# What each message reads as with the plug-in: its header lines (the sender's text, the
# folded lines of one encoded text joined, the others as they are) and the subject box
# (the subject taken from the header block: a line end after it becomes a space).
# The outgoing message is sent as it was, with the stamp line before the empty line.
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
        ["From: user@example.ru", "To: friend@example.ru",
         "Subject: =?windows-1251?B?1O7y7uPw4PTo6CDxIOTg9+g=?=", "MIME-Version: 1.0",
         "Content-Type: text/plain; charset=windows-1251", STAMP],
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
    "15-cp1251-as-latin1.msg": (
        ["From: Ольга Лебедева <o.lebedeva@example.ru>", "To: a.petrov@example.ru",
         "Subject: Приглашение на семинар", "X-Mailer: Microsoft Outlook Express 6.00.2800.1106",
         "MIME-Version: 1.0", "Content-Type: text/plain; charset=\"iso-8859-1\"",
         "Content-Transfer-Encoding: 8bit"],
        "Приглашение на семинар "),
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
    with open(os.path.join(HERE, "expected.json"), "w", encoding="utf-8", newline="\n") as f:
        json.dump(expected, f, ensure_ascii=False, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
