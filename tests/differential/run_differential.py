#!/usr/bin/env python3
"""Differential test of the incoming translator against Python's own decoders.

Generates header lines of Russian text in KOI8-R, KOI8-U, CP866 (under its three
names), ISO-8859-5 and Windows-1251, as B and Q encoded words, several per line with
plain text between them; runs Larkspindle.dll's incoming translator on a message made
of them (through diff_driver.exe under Wine); and compares every output line with the
line decoded by base64/quopri and translated to Windows-1251 by Python's codecs.

Then the same for UTF-8 words, with TranslateUtf8 on and off: text of Russian letters,
Windows-1251's signs, characters it lacks and malformed bytes, cut at random byte
offsets into adjacent words. With the option on (TranslateLatin off), each run of
adjacent words must be Python's bytes.decode("utf-8", "replace") then
str.encode("cp1251", "replace") (both replace a malformed sequence per maximal
subpart); off, the decoded bytes as they are. With TranslateLatin on too, a character
Windows-1251 lacks is its decomposition without its marks where Windows-1251 has that,
else "?".

Then subjects of Russian and Ukrainian text that Python's email.header.Header encoded in
KOI8-R, KOI8-U and UTF-8 as a standard mailer does, split into words over folded lines:
each must come out as one line holding the sender's text in Windows-1251, with folded
lines joined by CombineMultiLines and without.

Last, message bodies: Russian and Ukrainian prose encoded by Python's codecs in KOI8-R,
KOI8-U, CP866, ISO-8859-5, Mac Cyrillic and UTF-8 (with characters Windows-1251 lacks),
under their label, without one, and as the text parts of multipart/alternative messages
beside an encoded part: each text must come out as Python writes it in Windows-1251
(UTF-8 best fit as above), everything else byte for byte.
"""
import argparse
import base64
import email.header
import os
import quopri
import random
import subprocess
import sys
import unicodedata

RUSSIAN = "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдежзийклмнопрстуфхцчшщъыьэюя"
ASCII = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .,!-:;()=_"

# Label as written in the word -> Python codec. CP866's ё (0xF1) is left out: the
# plug-in's table moves the whole 0xF0 row by position, as documented.
CHARSETS = [
    ("koi8-r", "koi8_r", "Ёё"),
    ("koi8-u", "koi8_u", "ЁёЄєІіЇїҐґ"),
    ("cp866", "cp866", "Ё"),
    ("ibm866", "cp866", "Ё"),
    ("dos-866", "cp866", "Ё"),
    ("iso-8859-5", "iso8859_5", "Ёё"),
    ("windows-1251", "cp1251", "Ёё"),
]


def random_case(rng, label):
    return "".join(c.upper() if rng.random() < 0.3 else c for c in label)


def make_word(rng):
    """One encoded word and the Windows-1251 bytes the plug-in must make of it."""
    label, codec, extra = rng.choice(CHARSETS)
    encoding = rng.choice("BbQq")
    alphabet = RUSSIAN + extra + ASCII
    if encoding in "Bb":
        alphabet += "<"  # every byte of a B word is decoded, so '<' is escaped
    text = "".join(rng.choice(alphabet) for _ in range(rng.randint(1, 14)))
    raw = text.encode(codec)
    if encoding in "Bb":
        data = base64.b64encode(raw)
        decoded = base64.b64decode(data)
    else:
        data = quopri.encodestring(raw, quotetabs=False, header=True)
        decoded = quopri.decodestring(data, header=True)
    assert b"\n" not in data and b"?" not in data, data
    expected = decoded.decode(codec).encode("cp1251").replace(b"<", b"&LT;")
    word = b"=?" + random_case(rng, label).encode() + b"?" + encoding.encode() + b"?" + data + b"?="
    return word, expected


# UTF-8 text as byte pieces: whole characters and malformed sequences.
UTF8_PIECES = [c.encode() for c in RUSSIAN + "Ёё" + ASCII + "—«»€№…’😀中ü"] + [
    b"\x80", b"\xbf", b"\xd0", b"\xe2\x80", b"\xf0\x9f\x98", b"\xc0\xaf", b"\xe0\x80\xaf",
    b"\xed\xa0\x80", b"\xf4\x90\x80\x80", b"\xff", b"\xc2\x98"]


def make_utf8_word(rng, raw):
    """A utf-8 word of these bytes, and the bytes it decodes to before conversion."""
    if rng.random() < 0.5:
        raw = raw.replace(b"a", b"<")  # every byte of a B word is decoded, so '<' is escaped
        encoding, data = rng.choice("Bb"), base64.b64encode(raw)
    else:
        # Letters and digits as they are, "_" for a space, "=XX" for the rest (quopri
        # would drop a space at the end of the word).
        data = b"".join(bytes([c]) if chr(c).isalnum() and c < 0x80 else
                        b"_" if c == 0x20 else b"=%02X" % c for c in raw)
        encoding = rng.choice("Qq")
    assert b"\n" not in data and b"?" not in data, data
    label = random_case(rng, "utf-8").encode()
    return b"=?" + label + b"?" + encoding.encode() + b"?" + data + b"?=", raw


def best_fit(text):
    """Each character in Windows-1251, or its decomposition without marks, or "?"."""
    out = b""
    for ch in text:
        base = "".join(c for c in unicodedata.normalize("NFKD", ch) if not unicodedata.combining(c))
        for candidate in (ch, base):
            try:
                out += candidate.encode("cp1251") if candidate else b"?"
                break
            except UnicodeEncodeError:
                continue
        else:
            out += b"?"
    return out


def make_utf8_line(rng, number):
    """A line of utf-8 words and what it becomes with TranslateUtf8 on and off, and with
    TranslateLatin on too."""
    source = on = off = fit = b"X-Utf8-%04d:" % number
    for i in range(rng.randint(1, 3)):
        if len(source) > 500:
            break  # a line stays well within the header pass's 1023 characters
        # Runs apart: only text other than blanks keeps two words from joining.
        gap = rng.choice([b" plain ", b" (", b" <"] + ([] if i > 0 else [b" "]))
        source, on, off, fit = source + gap, on + gap, off + gap, fit + gap
        # One run: a text cut at random byte offsets into words with blanks between.
        text = b"".join(rng.choice(UTF8_PIECES) for _ in range(rng.randint(1, 10)))
        run = b""
        while len(run) < len(text):
            if run:
                source += rng.choice([b" ", b"\t", b"  "])
            word, decoded = make_utf8_word(rng, text[len(run):len(run) + rng.randint(1, 12)])
            source += word
            run += decoded
        on += run.decode("utf-8", "replace").encode("cp1251", "replace").replace(b"<", b"&LT;")
        off += run.replace(b"<", b"&LT;")
        fit += best_fit(run.decode("utf-8", "replace")).replace(b"<", b"&LT;")
    return source, on, off, fit


def make_line(rng, number):
    source = b"X-Diff-%04d:" % number
    expected = source
    for i in range(rng.randint(1, 5)):
        gap = rng.choice([b" ", b"  ", b" plain ", b"\t", b" (", b" <"])
        word, decoded = make_word(rng)
        source += gap + word
        # Only blanks between two encoded words: the words are joined (RFC 2047, 6.2).
        expected += (b"" if i > 0 and gap.strip(b" \t") == b"" else gap) + decoded
    return source, expected


UKRAINIAN = "АБВГҐДЕЄЖЗИІЇЙКЛМНОПРСТУФХЦЧШЩЬЮЯабвгґдеєжзиіїйклмнопрстуфхцчшщьюя"
FOLD_WORDS = {
    "koi8-r": RUSSIAN + "Ёё",
    "koi8-u": UKRAINIAN,
    "utf-8": RUSSIAN + "Ёё«»—№" + UKRAINIAN,
}


def make_folded_subject(rng, number):
    """A subject a standard encoder split into encoded words over folded lines, and the
    one line the plug-in must make of it: the sender's text in Windows-1251."""
    charset = rng.choice(sorted(FOLD_WORDS))
    letters = FOLD_WORDS[charset]
    words = ["".join(rng.choice(letters) for _ in range(rng.randint(1, 12)))
             for _ in range(rng.randint(1, 16))]
    text = " ".join(words) + rng.choice(["", "!", "?", " %d" % number])
    encoded = email.header.Header(text, charset, header_name="Subject").encode()
    source = b"Subject: " + encoded.replace("\n", "\r\n").encode("ascii")
    return source, b"Subject: " + text.encode("cp1251")


def check(args, name, ini, lines):
    """Runs the DLL, with these settings, on a message of (source, expected) lines and
    reports whether every line came out as expected."""
    body = b"Body =?koi8-r?B?8tXT?= stays as it is.\r\n"
    message = b"".join(s + b"\r\n" for s, _ in lines) + b"\r\n" + body

    os.makedirs(os.path.join(args.work, name), exist_ok=True)
    with open(os.path.join(args.work, name, "Larkspindle.INI"), "wb") as f:
        f.write(b"[Options]\r\n" + ini)
    with open(os.path.join(args.work, name + ".msg"), "wb") as f:
        f.write(message)
    out_path = os.path.join(args.work, name + ".out")
    if os.path.exists(out_path):
        os.remove(out_path)
    run = subprocess.run([args.runner, args.driver, name, name + ".msg", name + ".out"],
                         cwd=args.work, capture_output=True, check=False)
    result = run.stdout.decode(errors="replace").strip()
    if run.returncode != 0 or result != "0":
        print("%s: driver failed: exit %d, result %r\n%s" % (
            name, run.returncode, result, run.stderr.decode(errors="replace")))
        return False
    with open(out_path, "rb") as f:
        output = f.read()

    expected = b"".join(e + b"\r\n" for _, e in lines) + b"\r\n" + body
    if output == expected:
        print("differential %s: %d lines, %d words, identical" %
              (name, len(lines), sum(s.count(b"=?") for s, _ in lines)))
        return True
    got_lines = output.split(b"\r\n")
    want_lines = expected.split(b"\r\n")
    shown = 0
    for i, (got, want) in enumerate(zip(got_lines, want_lines)):
        if got != want and shown < 10:
            print("%s line %d\n  source   %r\n  DLL      %r\n  expected %r" %
                  (name, i, lines[i][0] if i < len(lines) else b"", got, want))
            shown += 1
    if len(got_lines) != len(want_lines):
        print("%d output lines, %d expected" % (len(got_lines), len(want_lines)))
    return False


BODY_WORDS = {
    "ru": """привет отчёт счёт договор оплата заказ доставка встреча совещание проект срочно
        важно вопрос ответ письмо документы презентация бюджет квартал месяц неделя новый
        список сотрудников отдел бухгалтерия директор клиент поставщик цена скидка и в на
        не что как это для мы вы они уважаемые коллеги напоминаем просим подтвердить
        получение направляем приглашение конференция Москва Иван Петров Мария Ёлкин""",
    "uk": """привіт звіт рахунок договір оплата замовлення доставка зустріч нарада проєкт
        терміново питання відповідь лист документи бюджет квартал місяць тиждень новий
        список співробітників відділ бухгалтерія директор клієнт ціна знижка і в на не що
        як це для ми ви вони шановні колеги нагадуємо просимо підтвердити ґрунт їхній""",
}
# Charsets a body is sent in: label, Python codec, which prose it can carry.
BODY_CHARSETS = [("koi8-r", "koi8_r", "ru"), ("koi8-u", "koi8_u", "uk"), ("koi8-r", "koi8_u", "uk"),
                 ("ibm866", "cp866", "ru"), ("iso-8859-5", "iso8859_5", "ru"),
                 ("iso-8859-5", "iso8859_5", "uk"), ("x-mac-cyrillic", "mac_cyrillic", "ru"),
                 ("utf-8", "utf-8", "ru"), ("utf-8", "utf-8", "uk"), ("windows-1251", "cp1251", "ru")]


def encodable(text, codec):
    try:
        text.encode(codec)
        return True
    except UnicodeEncodeError:
        return False


def prose(rng, language, codec):
    """Lines of words the charset carries (CP866's ё is left out, as above); UTF-8 with
    typographic marks and characters Windows-1251 lacks now and then."""
    typographic = codec == "utf-8"
    words = [w for w in BODY_WORDS[language].split()
             if encodable(w, codec) and not (codec == "cp866" and "ё" in w.lower())]
    lines = []
    for _ in range(rng.randint(1, 8)):
        line = []
        for _ in range(rng.randint(3, 12)):
            word = rng.choice(words)
            if rng.random() < 0.15:
                word = word.capitalize()
            if typographic and rng.random() < 0.1:
                word = rng.choice(["«%s»", "%s —", "%s…", "№ %s", "%s, é", "%s ü", "%s 😀"]) % word
            line.append(word)
        lines.append(" ".join(line) + rng.choice([".", ",", "!", "?", ":", ""]))
    return "\r\n".join(lines) + "\r\n"


def body_message(rng, number):
    """A message whose body is prose in one charset (labelled, or not), or a
    multipart/alternative one; and the message the plug-in must make of it."""
    label, codec, language = rng.choice(BODY_CHARSETS)
    utf8 = codec == "utf-8"
    text = prose(rng, language, codec)
    expected = best_fit(text) if utf8 else text.encode("cp1251")
    sent = text.encode(codec)
    head = b"From: sender@example.org\r\nSubject: body %d\r\nMIME-Version: 1.0\r\n" % number
    # Mac Cyrillic only under its label: raw text is never taken for it.
    kind = rng.choice(["labelled"] if codec == "mac_cyrillic" else
                      ["labelled", "labelled", "unlabelled", "multipart"])
    if kind == "labelled":
        head += b"Content-Type: text/plain; charset=" + label.encode() + b"\r\n"
        return head + b"\r\n" + sent, head + b"\r\n" + expected
    if kind == "unlabelled":
        return head + b"\r\n" + sent, head + b"\r\n" + expected
    boundary = b"----=_Part_%d" % number
    html = "<html><body><p>%s</p></body></html>\r\n" % text.replace("\r\n", "<br>\r\n")
    html_expected = best_fit(html) if utf8 else html.encode("cp1251")
    encoded = base64.encodebytes(sent).replace(b"\n", b"\r\n")
    parts = [(b"Content-Type: text/plain; charset=%s\r\nContent-Transfer-Encoding: 8bit\r\n\r\n"
              % label.encode(), sent, expected),
             (b"Content-Type: text/html; charset=\"%s\"\r\n\r\n" % label.encode(),
              html.encode(codec), html_expected),
             (b"Content-Type: text/plain; charset=%s\r\nContent-Transfer-Encoding: base64\r\n\r\n"
              % label.encode(), encoded, encoded)]
    head += b"Content-Type: multipart/alternative;\r\n\tboundary=\"" + boundary + b"\"\r\n"
    source = target = head + b"\r\nThis is a multi-part message in MIME format.\r\n"
    for part_head, part, part_expected in parts:
        source += b"--" + boundary + b"\r\n" + part_head + part + b"\r\n"
        target += b"--" + boundary + b"\r\n" + part_head + part_expected + b"\r\n"
    return source + b"--" + boundary + b"--\r\n", target + b"--" + boundary + b"--\r\n"


def check_bodies(args, name, count, rng):
    """Runs the DLL on `count` messages with bodies, in one call of the driver, and reports
    whether each came out as expected."""
    os.makedirs(os.path.join(args.work, name), exist_ok=True)
    with open(os.path.join(args.work, name, "Larkspindle.INI"), "wb") as f:
        f.write(b"[Options]\r\n")
    messages = [body_message(rng, i) for i in range(count)]
    files = []
    for i, (source, _) in enumerate(messages):
        path = "%s-%03d" % (name, i)
        with open(os.path.join(args.work, path + ".msg"), "wb") as f:
            f.write(source)
        if os.path.exists(os.path.join(args.work, path + ".out")):
            os.remove(os.path.join(args.work, path + ".out"))
        files += [path + ".msg", path + ".out"]
    run = subprocess.run([args.runner, args.driver, name] + files, cwd=args.work,
                         capture_output=True, check=False)
    results = run.stdout.decode(errors="replace").split()
    # Windows-1251 comes out as it came: nothing translated.
    wanted = ["2" if source == expected else "0" for source, expected in messages]
    if run.returncode != 0 or results != wanted:
        print("%s: driver failed: exit %d, results %r\n%s" % (
            name, run.returncode, results, run.stderr.decode(errors="replace")))
        return False
    wrong = 0
    for i, (source, expected) in enumerate(messages):
        with open(os.path.join(args.work, "%s-%03d.out" % (name, i)), "rb") as f:
            output = f.read()
        if output != expected:
            wrong += 1
            if wrong <= 5:
                at = next(k for k in range(min(len(output), len(expected)) + 1)
                          if k == min(len(output), len(expected)) or output[k] != expected[k])
                print("%s message %d differs at byte %d\n  DLL      %r\n  expected %r" % (
                    name, i, at, output[max(0, at - 40):at + 40],
                    expected[max(0, at - 40):at + 40]))
    if wrong == 0:
        print("differential %s: %d messages, each body as Python's codecs write it" % (name, count))
    return wrong == 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runner", required=True, help="wine-run.sh of the win32 build")
    parser.add_argument("--driver", required=True, help="diff_driver.exe")
    parser.add_argument("--work", required=True, help="folder for the message files")
    parser.add_argument("--lines", type=int, default=600)
    parser.add_argument("--seed", type=int, default=2047)
    args = parser.parse_args()

    rng = random.Random(args.seed)
    lines = [make_line(rng, i) for i in range(args.lines)]
    utf8 = [make_utf8_line(rng, i) for i in range(args.lines)]
    ok = check(args, "config", b"", lines)
    ok = check(args, "utf8-on", b"TranslateUtf8=1\r\nTranslateLatin=0\r\n",
               [(s, on) for s, on, _, _ in utf8]) and ok
    ok = check(args, "utf8-off", b"TranslateUtf8=0\r\n", [(s, off) for s, _, off, _ in utf8]) and ok
    ok = check(args, "utf8-best-fit", b"TranslateUtf8=1\r\n",
               [(s, fit) for s, _, _, fit in utf8]) and ok
    # Folded subjects read as the sender wrote them, whether folded lines are joined or not.
    folded = [make_folded_subject(rng, i) for i in range(args.lines)]
    ok = check(args, "folded", b"", folded) and ok
    ok = check(args, "folded-combined", b"CombineMultiLines=1\r\n", folded) and ok
    ok = check_bodies(args, "bodies", 150, rng) and ok
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
