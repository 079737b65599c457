#!/usr/bin/env python3
"""Prints the benchmark table from the results folder that scripts/bench.sh fills:
our figures, the peers' and the baselines' of the same run, and each target's ratio.
Usage: report.py RESULTS_DIR       Exit status 0 whether targets are met or not."""
import json
import os
import re
import sys

results = sys.argv[1]
ROW = re.compile(r"^(?P<name>.{34}) (?:lines=(?P<lines>\d+) in_bytes=(?P<in>\d+) out=\d+|"
                 r"bytes=(?P<bytes>\d+)) best=(?P<best>[\d.]+)s\s+(?:\d+ lines/s\s+)?"
                 r"(?P<mbs>[\d.]+) MB/s(?P<rest>.*)$")


def rows(filename):
    """name -> dict(best seconds, MB/s, extra key=value fields) of a row-format file."""
    found = {}
    path = os.path.join(results, filename)
    if not os.path.exists(path):
        return found
    for line in open(path, encoding="utf-8", errors="replace"):
        m = ROW.match(line.rstrip("\n"))
        if m:
            extra = dict(kv.split("=", 1) for kv in m.group("rest").split() if "=" in kv)
            name = m.group("name").strip()
            row = {"best": float(m.group("best")), "mbs": float(m.group("mbs")), **extra}
            # A row repeated over rounds: the best of them.
            if name not in found or row["best"] < found[name].get("best", 1e30):
                found[name] = row
        elif line.startswith("larkspindle "):
            name, _, rest = line.partition("  ")
            found[name.strip()] = dict(kv.split("=", 1) for kv in rest.split() if "=" in kv)
            found[name.strip()]["verdict"] = rest.split()[-1] if rest.split() else ""
    return found


def text(filename):
    path = os.path.join(results, filename)
    return open(path, encoding="utf-8").read().strip() if os.path.exists(path) else ""


decoders = {}
for f in ("baseline.txt", "larkspindle.txt", "kcodecs.txt", "gmime.txt", "python.txt"):
    decoders.update(rows(f))
process = rows("process.txt")
native = rows("native.txt")
wine = rows("wine.txt")
engine = {}
if os.path.exists(os.path.join(results, "engine.json")):
    for b in json.load(open(os.path.join(results, "engine.json")))["benchmarks"]:
        engine[b["name"]] = b

out = []
out.append("Larkspindle benchmarks")
out.append(text("machine.txt"))
out.append("")
out.append("Header corpus, decoded line by line in memory (best of 5 in each of up to 3 rounds,"
           " MB/s = corpus bytes / s)")
for name, r in decoders.items():
    if "mbs" in r:
        out.append("  %-40s %10.1f MB/s  %8.4f s" % (name, r["mbs"], r["best"]))
out.append("")
out.append("Engine benchmarks (Google Benchmark, in memory and on files)")
for name, b in engine.items():
    rate = b.get("bytes_per_second", 0) / 1e6
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b.get("time_unit", "ns")]
    out.append("  %-40s %10.1f MB/s  %8.2f ms" % (name, rate, b["real_time"] * scale))
out.append("")
out.append("Message files, whole process (best of runs, in turns with the copy)")
for name, r in process.items():
    out.append("  %-40s %10.1f MB/s  %8.4f s  median %s" % (name, r["mbs"], r["best"],
                                                           r.get("median", "?")))
out.append("")
out.append("Message files, ems_translate_file in process, best of 3 rounds: native build and the"
           " DLL under Wine")
for name, r in list(native.items()) + list(wine.items()):
    out.append("  %-40s %10.1f MB/s  %8.4f s  allocations %s" % (name, r["mbs"], r["best"],
                                                                r.get("allocations", "?")))
out.append("")

# Mailbox rows: "mailbox LABEL KIND key=value ..." and, for the DLL with the subject box,
# "window LABEL KIND call=per-translation/us ...".
mailbox = []
windows = {}
path = os.path.join(results, "mailbox.txt")
for line in open(path, encoding="utf-8", errors="replace") if os.path.exists(path) else []:
    words = line.split()
    if len(words) > 3 and words[0] in ("mailbox", "window"):
        fields = dict(w.split("=", 1) for w in words[3:] if "=" in w)
        if words[0] == "mailbox":
            mailbox.append((words[1], words[2], fields))
        else:
            windows[(words[1], words[2])] = " ".join(words[3:])
if mailbox:
    out.append("Mailboxes: each message one ems_translate_file call, in rounds alternating with"
               " copying the same files (medians of the rounds)")
    out.append("  %-34s %9s %9s %12s %12s %7s %s" % ("build, mailbox, subject box", "messages",
                                                     "MB", "messages/s", "copies/s", "ratio",
                                                     "window calls per translation"))
    for build, kind, f in mailbox:
        calls = float(f.get("window_calls", 0))
        note = ("%.2f, %.0f us" % (calls, float(f.get("window_us", 0)))) if calls else ""
        out.append("  %-34s %9s %9.1f %12s %12s %7s %s" % (
            "%s %s box=%s" % (build, kind, f.get("box")), f.get("messages"),
            int(f.get("bytes", 0)) / 1e6, f.get("per_s"), f.get("copy_per_s"), f.get("ratio"),
            note))
        if (build, kind) in windows and f.get("box") == "1":
            out.append("    " + windows[(build, kind)])
    out.append("")

targets = []


def target(what, measured, required, met, note=""):
    verdict = "info" if met is None else "met" if met else "NOT MET"
    targets.append((what, measured, required, verdict, note))


def ratio(a, b):
    return a / b if a and b else float("nan")


ours = decoders.get("larkspindle DecodeEncodedWords", {}).get("mbs")
utf8 = decoders.get("larkspindle DecodeEncodedWords u8", {}).get("mbs")
memchr = decoders.get('baseline memchr scan for "=?"', {}).get("mbs")
kcodecs = max([r["mbs"] for n, r in decoders.items() if n.startswith("kcodecs") and
               "cp1251" not in n and "mbs" in r] or [0])
if ours:
    target("DecodeEncodedWords, header pass flags", "%.0f MB/s" % ours, ">= 1000 MB/s",
           ours >= 1000)
    target("  against KCodecs (its best variant)", "%.1fx" % ratio(ours, kcodecs), ">= 15x",
           ratio(ours, kcodecs) >= 15, "KCodecs %.1f MB/s" % kcodecs)
    target("  against the memchr \"=?\" scan", "%.2fx" % ratio(ours, memchr), ">= 0.8x",
           ratio(ours, memchr) >= 0.8, "memchr %.0f MB/s" % (memchr or 0))
if ours and utf8:
    target("  with TranslateUtf8 on (its cost)", "%.0f MB/s, %.2fx" % (utf8, ratio(utf8, ours)),
           "reported", None, "the time with it off x %.2f" % ratio(ours, utf8))
for pass_, f, limit in (("incoming", "body.msg", 1.3), ("incoming", "headers.msg", 3.0),
                        ("incoming", "ascii.msg", 1.05), ("incoming", "koi8r.msg", 1.3),
                        ("incoming", "utf8.msg", 2.0), ("outgoing", "body.msg", 1.3),
                        ("outgoing", "attachment.msg", 1.3)):
    a = process.get("larkspindle %s %s" % (pass_, f), {}).get("best")
    b = process.get("cat " + f + " > out", {}).get("best")
    what = pass_ + ", " + {"body.msg": "100 MB body", "headers.msg": "header corpus",
                           "ascii.msg": "100 MB ASCII text", "koi8r.msg": "100 MB KOI8-R text",
                           "utf8.msg": "100 MB UTF-8 text",
                           "attachment.msg": "100 MB attachment of a multipart"}[f]
    if a and b:
        target(what + ": time against cat", "%.2fx" % ratio(a, b), "<= %gx" % limit,
               ratio(a, b) <= limit, "%.4f s against %.4f s" % (a, b))
for f in ("body.msg", "headers.msg"):
    a = wine.get("wine " + f, {}).get("best")
    b = native.get("native " + f, {}).get("best")
    if a and b:
        target("DLL under Wine against native, " + f, "%.2fx" % ratio(a, b), "<= 2x",
               ratio(a, b) <= 2, "%.4f s against %.4f s" % (a, b))
for build, kind, f in mailbox:
    r = float(f.get("ratio", "nan"))
    what = "mailbox, %s, %s, against the copy" % (kind, build)
    if f.get("box") == "1" and build == "wine":
        target(what + ", subject box", "%.2fx" % r, "reported", None,
               "%s window calls, %s us a translation" % (f.get("window_calls"),
                                                         f.get("window_us")))
    elif kind == "ordinary":
        # The body pass reads every message's structure: natively 1.3x, the DLL 1.2x.
        limit = 1.3 if build == "native" else 1.2
        target(what + ("" if build == "native" else ", no subject box"), "%.2fx" % r,
               "<= %.1fx" % limit, r <= limit,
               "%s against %s messages/s" % (f.get("per_s"), f.get("copy_per_s")))
    else:
        target(what + ("" if build == "native" else ", no subject box"), "%.2fx" % r, "reported",
               None, "%s against %s messages/s" % (f.get("per_s"), f.get("copy_per_s")))
raw = engine.get("TranslateIncoming/raw_koi8r_message", {}).get("real_time")
words = engine.get("TranslateIncoming/koi8r_words_message", {}).get("real_time")
if raw and words:
    target("raw KOI8-R headers against the same as words", "%.2fx" % ratio(raw, words), "<= 1.5x",
           ratio(raw, words) <= 1.5, "%.2f ms against %.2f ms" % (raw, words))
lines = int(decoders.get("larkspindle heap allocations", {}).get("lines", 0))
allocs = decoders.get("larkspindle heap allocations", {}).get("allocations")
big = native.get("native headers.msg", {}).get("allocations")
small = native.get("native body.msg", {}).get("allocations")
if allocs is not None:
    target("heap allocations, scanner over the corpus", "%s for %d lines" % (allocs, lines),
           "0", int(allocs) == 0)
if big is not None and small is not None:
    target("heap allocations, incoming translation", "%s (200,000 lines), %s (5 lines)" %
           (big, small), "no more for more lines", int(big) <= int(small))
dll = text("dll_size.txt")
if dll:
    target("Larkspindle.dll size", "%s bytes" % dll, "<= 112640 bytes", int(dll) <= 112640)
h = decoders.get("larkspindle output hash", {})
if h:
    target("scanner output on the corpus, hash", h.get("hash", "?"), "= recorded " +
           h.get("recorded", "?"), h.get("verdict") == "same")

for line in text("file_hashes.txt").splitlines():
    key, build, measured, recorded = (line.split() + ["", "", "", ""])[:4]
    name = "headers.msg" if key.startswith("corpus") else "body.msg"
    target("output of %s, %s, md5" % (name, build), measured[:16], "= recorded " + recorded[:16],
           measured == recorded and measured != "")

out.append("Targets")
out.append("  %-42s %-28s %-22s %s" % ("target", "measured", "required", "verdict"))
for what, measured, required, verdict, note in targets:
    out.append("  %-42s %-28s %-22s %-8s %s" % (what, measured, required, verdict, note))
print("\n".join(out))
