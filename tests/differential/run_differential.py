#!/usr/bin/env python3
"""Differential test of the incoming translator against Python's own decoders.

Generates header lines of Russian text in KOI8-R, KOI8-U, CP866 (under its three
names), ISO-8859-5 and Windows-1251, as B and Q encoded words, several per line with
plain text between them; runs Larkspindle.dll's incoming translator on a message made
of them (through diff_driver.exe under Wine); and compares every output line with the
line decoded by base64/quopri and translated to Windows-1251 by Python's codecs.
"""
import argparse
import base64
import os
import quopri
import random
import subprocess
import sys

RUSSIAN = "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдежзийклмнопрстуфхцчшщъыьэюя"
ASCII = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .,!-:;()=_"

# Label as written in the word -> Python codec. CP866's ё (0xF1) is left out: the
# plug-in's table moves the whole 0xF0 row by position, as documented.
CHARSETS = [
    ("koi8-r", "koi8_r", "Ёё"),
    ("koi8-u", "koi8_u", "Ёё"),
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
    body = b"Body =?koi8-r?B?8tXT?= stays as it is.\r\n"
    message = b"".join(s + b"\r\n" for s, _ in lines) + b"\r\n" + body

    os.makedirs(os.path.join(args.work, "config"), exist_ok=True)
    with open(os.path.join(args.work, "in.msg"), "wb") as f:
        f.write(message)
    out_path = os.path.join(args.work, "out.msg")
    if os.path.exists(out_path):
        os.remove(out_path)
    run = subprocess.run([args.runner, args.driver, "config", "in.msg", "out.msg"],
                         cwd=args.work, capture_output=True, check=False)
    result = run.stdout.decode(errors="replace").strip()
    if run.returncode != 0 or result != "0":
        print("driver failed: exit %d, result %r\n%s" % (run.returncode, result,
                                                          run.stderr.decode(errors="replace")))
        return 1
    with open(out_path, "rb") as f:
        output = f.read()

    expected = b"".join(e + b"\r\n" for _, e in lines) + b"\r\n" + body
    if output == expected:
        print("differential: %d lines, %d words, identical" %
              (len(lines), sum(s.count(b"=?") for s, _ in lines)))
        return 0
    got_lines = output.split(b"\r\n")
    want_lines = expected.split(b"\r\n")
    shown = 0
    for i, (got, want) in enumerate(zip(got_lines, want_lines)):
        if got != want and shown < 10:
            print("line %d\n  source   %r\n  DLL      %r\n  expected %r" %
                  (i, lines[i][0] if i < len(lines) else b"", got, want))
            shown += 1
    if len(got_lines) != len(want_lines):
        print("%d output lines, %d expected" % (len(got_lines), len(want_lines)))
    return 1


if __name__ == "__main__":
    sys.exit(main())
