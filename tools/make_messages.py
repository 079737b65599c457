#!/usr/bin/env python3
"""Writes the message files the file-pass benchmarks translate (CR LF lines):
  OUTDIR/headers.msg  every corpus line as one header line, the empty line, a short body;
  OUTDIR/body.msg     a few header lines with encoded words, the empty line, then
                      BODY_BYTES pseudo-random bytes (deterministic);
  OUTDIR/raw-koi8r.msg and OUTDIR/words-koi8r.msg
                      the corpus lines again, each line's encoded text written raw in
                      KOI8-R in the first, and as KOI8-R encoded words in the second: the
                      same text, either way, for the cost of raw text against words.
Usage: make_messages.py CORPUS OUTDIR BODY_BYTES"""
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
