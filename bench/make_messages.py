#!/usr/bin/env python3
"""Writes the two message files the file-pass benchmarks translate (CR LF lines):
  OUTDIR/headers.msg  every corpus line as one header line, the empty line, a short body;
  OUTDIR/body.msg     a few header lines with encoded words, the empty line, then
                      BODY_BYTES pseudo-random bytes (deterministic).
Usage: make_messages.py CORPUS OUTDIR BODY_BYTES"""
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
