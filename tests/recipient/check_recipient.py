#!/usr/bin/env python3
"""What a recipient's mailer reads of mail sent through the outgoing translator.

Writes messages as the mail client writes them: Russian and Ukrainian text in
Windows-1251, German, French and Spanish text in Latin-1, each labelled iso-8859-1 (or
us-ascii, windows-1252, or not at all) whatever it is; the Subject and the display names
as the client's «=?iso-8859-1?Q?...?=» words, or raw 8-bit as another program may put
them; bodies in 8bit and quoted-printable; multipart messages with base64 attachments
whose names are raw 8-bit; and ASCII messages. The text is held-out prose of the
packages the detector's letter model never read (tools/make_raw_phrases.py), and
manpages-es.

Runs the outgoing translator on all of them (outgoing_driver: the engine natively, or
Larkspindle.dll under Wine with --runner) with the defaults, and reads every output with
Python's email package (default policy) and, with --gmime, GMime's parser. Checks that:
- the Subject, every display name and address, every text part's text and every
  attachment's name read exactly as the sender wrote them, and every attachment's bytes
  are the sender's;
- no output line is over 78 characters unless the input holds the same line;
- the output parses without a defect wherever the input did;
- an ASCII message comes out as the input with the stamp line before its empty line;
- with LabelOutgoingText=0 every output is that, the stamp alone, byte for byte.
Prints what a recipient read right before the translator and after it, by kind of text.

    check_recipient.py --driver DRIVER --work DIR [--runner WINE_RUN] [--gmime READER]
                       [--count N] [--seed S]
"""
import argparse
import base64
import email
import email.policy
import os
import random
import re
import subprocess
import sys

TOOLS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools")
sys.path.insert(0, TOOLS)
import make_letter_model as model  # noqa: E402
import make_raw_phrases as phrases  # noqa: E402

STAMP = b"X-Larkspindle-Plugin-Info: v2.03.00\r\n"
CLIENT_LABELS = ["iso-8859-1", "iso-8859-1", "iso-8859-1", "us-ascii", "windows-1252", None]
LANGUAGES = {"ru": "cp1251", "uk": "cp1251", "de": "latin-1", "fr": "latin-1",
             "es": "latin-1"}
ADDRESSES = ["ivan@example.ru", "olga@mail.example.com", "team@example.org", "a.b@c.example"]


def texts_of(language):
    if language in ("ru", "uk"):
        return phrases.held_out_texts(language)
    package = {"de": "manpages-de", "fr": "manpages-fr", "es": "manpages-es"}[language]
    texts = []
    for path in model.package_files(package, "roff"):
        with model.gzip.open(path, "rb") as f:
            texts.append(model.roff_text(f.read().decode("utf-8")))
    return texts


class Pool:
    """Phrases of one language that its codec encodes, each holding a letter above
    ASCII, drawn at random; the Latin ones also avoid the few Cyrillic man pages quote."""

    def __init__(self, language, rng):
        self.codec = LANGUAGES[language]
        self.rng = rng
        cyrillic = self.codec == "cp1251"
        has_cyrillic = lambda t: phrases.CYRILLIC.search(t) is not None
        lettered = lambda t: phrases.LETTER.search(t) is not None and not has_cyrillic(t)
        self.runs = phrases.token_runs(texts_of(language), has_cyrillic if cyrillic else lettered)
        self.cache = {}

    def encode(self, tokens):
        text = " ".join(tokens).translate(phrases.TYPOGRAPHY)
        if not re.fullmatch(r"[^\x00-\x1f\x7f\"\\()<>\[\]]+", text):
            return None
        try:
            data = text.encode(self.codec)
        except UnicodeEncodeError:
            return None
        return (text, None) if max(data) >= 0x80 else None

    def phrase(self, words):
        if words not in self.cache or not self.cache[words]:
            self.cache[words] = [t for t, _ in phrases.pick(self.runs, words, 200,
                                                            random.Random(self.rng.random()),
                                                            self.encode)]
        return self.cache[words].pop()

    def name(self):
        """A display name: letters, blanks and hyphens, short enough for one encoded word
        (a longer one takes two, between which Python's email reads a blank)."""
        while True:
            text = " ".join(re.sub(r"[^\w\s-]|_", "", self.phrase(self.rng.randint(1, 3))).split())
            data = text.encode(self.codec)
            if 0 < len(data) <= 40 and max(data) >= 0x80:
                return text


def q_word(data, space):
    """The client's Q word: letters and digits as they are, the rest =XX."""
    text = "".join(chr(b) if chr(b).isalnum() and b < 0x80 else
                   (space if b == 0x20 else "=%02X" % b) for b in data)
    return "=?iso-8859-1?Q?%s?=" % text


def client_words(data, rng, whole=False):
    """One word as the client writes it, or words of at most 75 characters folded."""
    space = rng.choice(["_", "=20"])
    if whole or rng.random() < 0.5:
        return q_word(data, space)
    words, cut = [], 18
    while data:
        words.append(q_word(data[:cut], space))
        data = data[cut:]
    return "\r\n ".join(words)


def header_text(text, codec, rng, kind, whole=False):
    """A header's text as the message carries it."""
    data = text.encode(codec)
    if kind == "words":
        return client_words(data, rng, whole).encode("ascii")
    return data


def mailbox(name, address, codec, rng, kind):
    if name is None:
        return address.encode("ascii")
    if kind == "quoted":
        return b'"' + name.encode(codec) + b'" <' + address.encode("ascii") + b">"
    return header_text(name, codec, rng, kind, True) + b" <" + address.encode("ascii") + b">"


def qp_body(data):
    """Quoted-printable as a mailer writes it: lines of at most 76 characters."""
    out = []
    for line in data.split(b"\r\n"):
        encoded, width = b"", 0
        for b in line:
            piece = bytes([b]) if 0x21 <= b <= 0x7E and b != 0x3D or b == 0x20 else b"=%02X" % b
            if width + len(piece) > 75:
                encoded += b"=\r\n"
                width = 0
            encoded += piece
            width += len(piece)
        out.append(encoded)
    return b"\r\n".join(out)


class Message:
    """One message the client sends, and what its sender wrote."""

    def __init__(self, name, kinds):
        self.name = name
        self.kinds = kinds  # kind of text -> what it must read as
        self.raw = b""
        self.payloads = []  # the attachments' bytes


def text_part(body, codec, rng, label, html=False):
    data = body.encode(codec)
    if html:
        data = b"<html><body><p>" + data.replace(b"\r\n", b"<br>\r\n") + b"</p></body></html>\r\n"
    encoding = rng.choice(["8bit", "quoted-printable"])
    head = b"Content-Type: text/%s" % (b"html" if html else b"plain")
    if label is not None:
        head += b'; charset="%s"' % label.encode("ascii")
    head += b"\r\nContent-Transfer-Encoding: " + encoding.encode("ascii") + b"\r\n\r\n"
    return head + (qp_body(data) if encoding == "quoted-printable" else data), data


def attachment(name, codec, rng, payload):
    raw = name.encode(codec) if name is not None else b"report.pdf"
    lines = base64.encodebytes(payload).replace(b"\n", b"\r\n")
    return (b"Content-Type: application/octet-stream; name=\"" + raw + b"\"\r\n"
            b"Content-Transfer-Encoding: base64\r\n"
            b"Content-Disposition: attachment; filename=\"" + raw + b"\"\r\n\r\n" + lines)


def make_message(index, language, pools, rng, ascii_only=False):
    """A message of `language` as the client writes it (or an ASCII one)."""
    pool = pools.get(language)
    codec = LANGUAGES.get(language, "ascii")
    script = "ascii" if ascii_only else ("cyrillic" if codec == "cp1251" else "latin")
    m = Message("m%03d.msg" % index, {})
    phrase = (lambda n: "Meeting on Friday, agenda %d" % n) if ascii_only else pool.phrase
    subject_how = rng.choice(["words", "words", "raw"])
    names_how = rng.choice(["words", "words", "raw", "quoted"])
    subject = phrase(rng.randint(2, 9))
    sender = pool.name() if not ascii_only else "Ivan Petrov"
    recipients = [(pool.name() if rng.random() < 0.6 and not ascii_only else None,
                   rng.choice(ADDRESSES)) for _ in range(rng.randint(1, 3))]
    lines = [phrase(rng.randint(3, 12)) for _ in range(rng.randint(1, 8))]
    body = "\r\n".join(lines) + "\r\n"
    label = rng.choice(CLIENT_LABELS)
    head = b"From: " + mailbox(sender, "sender@example.ru", codec, rng, names_how) + b"\r\n"
    head += b"To: " + b",\r\n\t".join(mailbox(n, a, codec, rng, names_how)
                                       for n, a in recipients) + b"\r\n"
    head += b"Subject: " + header_text(subject, codec, rng, subject_how) + b"\r\n"
    head += b"Date: Tue, 16 Feb 2021 17:52:03 +0300\r\nMIME-Version: 1.0\r\n"
    m.kinds["subject, " + ("in the client's words" if subject_how == "words" else "raw 8-bit")] = (
        "subject", subject)
    m.kinds["display names, " + {"words": "in the client's words", "raw": "raw 8-bit",
                                 "quoted": "quoted raw 8-bit"}[names_how]] = (
        "addresses", [(sender, "sender@example.ru")] + [(n or "", a) for n, a in recipients])
    layout = rng.choice(["plain", "plain", "mixed", "alternative"])
    boundary = b"=====================_%d==_" % rng.randint(100000, 999999)
    if layout == "plain":
        part, _ = text_part(body, codec, rng, label)
        ctype, rest = part.split(b"\r\n", 1)
        m.raw = head + ctype + b"\r\n" + rest
        m.kinds["body, one part, " + ("quoted-printable" if b"quoted-printable" in part
                                      else "8bit")] = ("texts", [body])
        return script, m
    parts = []
    texts = [body]
    if layout == "alternative":
        plain, _ = text_part(body, codec, rng, label)
        html, data = text_part(body, codec, rng, label, html=True)
        inner = b"=====================_%d==_.ALT" % rng.randint(100000, 999999)
        parts.append(b"Content-Type: multipart/alternative;\r\n\tboundary=\"" + inner +
                     b"\"\r\n\r\n--" + inner + b"\r\n" + plain + b"\r\n--" + inner + b"\r\n" +
                     html + b"\r\n--" + inner + b"--\r\n")
        texts.append(data.decode(codec))
    else:
        plain, _ = text_part(body, codec, rng, label)
        parts.append(plain)
    names = []
    for _ in range(rng.randint(1, 2)):
        name = None if ascii_only or rng.random() < 0.2 else phrase(rng.randint(1, 5)) + ".doc"
        payload = rng.randbytes(rng.randint(100, 3000))
        parts.append(attachment(name, codec, rng, payload))
        names.append(name or "report.pdf")
        m.payloads.append(payload)
    m.raw = (head + b"Content-Type: multipart/mixed;\r\n\tboundary=\"" + boundary + b"\"\r\n\r\n" +
             b"".join(b"--" + boundary + b"\r\n" + p + b"\r\n" for p in parts) +
             b"--" + boundary + b"--\r\n")
    m.kinds["body, multipart" + (" with HTML" if layout == "alternative" else "")] = (
        "texts", texts)
    m.kinds["attachment names, raw 8-bit"] = ("names", names)
    return script, m


def python_view(raw):
    msg = email.message_from_bytes(raw, policy=email.policy.default)
    view = {"subject": str(msg["subject"]) if msg["subject"] is not None else None,
            "addresses": [], "texts": [], "names": [], "payloads": [], "defects": []}
    for field in ("from", "to", "cc"):
        if msg[field] is not None:
            view["addresses"] += [(a.display_name, a.addr_spec) for a in msg[field].addresses]
    for part in msg.walk():
        view["defects"] += [type(d).__name__ for d in part.defects]
        if part.is_multipart():
            continue
        if part.get_filename() is not None or part.get_param("name") is not None:
            view["names"].append((part.get_filename(), part["content-type"].params.get("name")))
            view["payloads"].append(part.get_payload(decode=True))
        elif part.get_content_maintype() == "text":
            view["texts"].append(part.get_content())
    return view


def gmime_views(reader, paths):
    done = subprocess.run([reader] + paths, stdout=subprocess.PIPE, check=True)
    views, view = {}, None

    def text(field):
        return None if field == "-" else bytes.fromhex(field.rstrip("=")).decode("utf-8",
                                                                               "replace")
    for line in done.stdout.decode("ascii").splitlines():
        fields = line.split("\t")
        if fields[0] == "file":
            view = views.setdefault(os.path.basename(fields[1]),
                                    {"subject": None, "addresses": [], "texts": [], "names": []})
        elif fields[0] == "subject":
            view["subject"] = text(fields[1])
        elif fields[0] in ("from", "to", "cc"):
            view["addresses"].append((text(fields[1]) or "", text(fields[2])))
        elif fields[0] == "text":
            view["texts"].append(text(fields[1]))
        elif fields[0] == "name":
            view["names"].append((text(fields[1]), text(fields[2])))
    return views


def reads_right(view, what, wanted):
    """Whether a reader's view holds what the sender wrote."""
    if what == "subject":
        return view["subject"] == wanted
    if what == "addresses":
        return view["addresses"] == wanted
    if what == "texts":
        got = [t.replace("\r\n", "\n") for t in view["texts"]]
        return got == [t.replace("\r\n", "\n") for t in wanted]
    return [n for n, _ in view["names"]] == wanted and all(
        ct in (None, n) for n, ct in view["names"])


def with_stamp(raw):
    """The input as the stamp alone makes it: the stamp before the empty line, the
    header's bare line feeds as CR LF."""
    end = re.search(rb"(?:^|\n)(\r?\n)", raw)
    if end is None:
        return raw
    head = re.sub(rb"(?<!\r)\n", b"\r\n", raw[:end.start(1)])
    return head + STAMP + b"\r\n" + raw[end.end(1):]


def run_driver(args, config, names):
    outs = []
    # Few processes: each start of Wine costs a second or two.
    for start in range(0, len(names), 400):
        batch = names[start:start + 400]
        pairs = []
        for n in batch:
            pairs += [n, n + ".out"]
        command = ([args.runner] if args.runner else []) + [args.driver, config] + pairs
        done = subprocess.run(command, cwd=args.work, stdout=subprocess.PIPE)
        results = done.stdout.decode("ascii", "replace").split()
        if done.returncode != 0 or results != ["0"] * len(batch):
            sys.exit("outgoing_driver failed: exit %d, results %s" % (done.returncode, results))
        for n in batch:
            with open(os.path.join(args.work, n + ".out"), "rb") as f:
                outs.append(f.read())
    return outs


def config_folder(args, tag, lines):
    folder = os.path.join(args.work, tag)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "Larkspindle.INI"), "wb") as f:
        f.write(b"[Options]\r\n" + lines)
    # Wine sees the Unix root as drive Z:.
    return "Z:" + folder.replace("/", "\\") if args.runner else folder


def long_lines(raw):
    return [line for line in raw.split(b"\r\n") if len(line) > 78]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--driver", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--runner")
    parser.add_argument("--gmime")
    parser.add_argument("--count", type=int, default=60, help="messages of each language")
    parser.add_argument("--seed", type=int, default=20240703)
    args = parser.parse_args()
    args.driver = os.path.abspath(args.driver)
    args.work = os.path.abspath(args.work)
    os.makedirs(args.work, exist_ok=True)
    rng = random.Random(args.seed)
    pools = {language: Pool(language, random.Random(rng.random())) for language in LANGUAGES}

    messages = []  # (script, Message)
    for language in list(LANGUAGES) + ["ascii"]:
        for _ in range(args.count if language != "ascii" else args.count // 2):
            messages.append(make_message(len(messages), language, pools, rng,
                                         ascii_only=language == "ascii"))
    names = []
    for _, m in messages:
        with open(os.path.join(args.work, m.name), "wb") as f:
            f.write(m.raw)
        names.append(m.name)

    failures = []
    # The stamp alone, byte for byte, with the labels off.
    for (_, m), out in zip(messages, run_driver(args, config_folder(args, "off", b"LabelOutgoingText=0\r\n"), names)):
        if out != with_stamp(m.raw):
            failures.append("%s: with LabelOutgoingText=0 the output is not the stamp alone" % m.name)
    outputs = run_driver(args, config_folder(args, "defaults", b""), names)
    gmime = {}
    if args.gmime:
        gmime_before = gmime_views(args.gmime, [os.path.join(args.work, n) for n in names])
        gmime_after = gmime_views(args.gmime, [os.path.join(args.work, n + ".out") for n in names])
        gmime = {n: (gmime_before[n], gmime_after[n + ".out"]) for n in names}

    table = {}  # (script, kind) -> [messages, python before, after, gmime before, after]
    for (script, m), out in zip(messages, outputs):
        before, after = python_view(m.raw), python_view(out)
        if script == "ascii" and out != with_stamp(m.raw):
            failures.append("%s: an ASCII message changed beyond the stamp" % m.name)
        if after["defects"] and not before["defects"]:
            failures.append("%s: the output has defects %s" % (m.name, after["defects"]))
        # Lines over 78: none where the input had none, and no more than it had.
        if len(long_lines(out)) > len(long_lines(m.raw)):
            failures.append("%s: lines over 78 characters: %r" % (m.name, long_lines(out)[:2]))
        if after["payloads"] != m.payloads:
            failures.append("%s: an attachment's bytes changed" % m.name)
        if script == "ascii":
            # What matters of an ASCII message: it is the stamp's output, byte for byte.
            row = table.setdefault((script, "the whole message, the stamp added"), [0] * 5)
            same = out == with_stamp(m.raw)
            row[0] += 1
            row[1] += 1
            row[2] += same
            row[3] += 1 if gmime else 0
            row[4] += same if gmime else 0
            continue
        for kind, (what, wanted) in m.kinds.items():
            row = table.setdefault((script, kind), [0, 0, 0, 0, 0])
            row[0] += 1
            row[1] += reads_right(before, what, wanted)
            row[2] += reads_right(after, what, wanted)
            if not reads_right(after, what, wanted):
                failures.append("%s: %s reads %r, written %r" % (m.name, kind, after[what], wanted))
            if m.name in gmime:
                row[3] += reads_right(gmime[m.name][0], what, wanted)
                row[4] += reads_right(gmime[m.name][1], what, wanted)
                if not reads_right(gmime[m.name][1], what, wanted):
                    failures.append("%s: GMime reads %s as %r, written %r"
                                    % (m.name, kind, gmime[m.name][1][what], wanted))

    print("What a recipient reads as the sender wrote it, before the outgoing translator and"
          " after it")
    print("  %-9s %-40s %5s  %-15s %-15s" % ("text", "kind", "count", "Python email",
                                              "GMime" if gmime else ""))
    for (script, kind), (n, pb, pa, gb, ga) in sorted(table.items()):
        g = "%3d -> %3d" % (gb, ga) if gmime else ""
        print("  %-9s %-40s %5d  %3d -> %3d      %s" % (script, kind, n, pb, pa, g))
    if failures:
        print("\n".join(failures[:40]))
        sys.exit("%d failures" % len(failures))
    print("%d messages: every text reads as written, no new long line or defect" % len(messages))


if __name__ == "__main__":
    main()
