#!/usr/bin/env python3
"""Checks the demo's report: runs the test host's demo on the sample messages, plain and
with --verbose, and checks the shape of what a reader gets.

    check_demo.py WINE_RUN DEMO_HOST SAMPLES_DIR

- UTF-8 text with LF line ends only;
- for every sample, in file order, a section with the header lines as the mail client
  shows them without the plug-in (the file's raw header bytes read as Windows-1251, as
  Python's codec reads them), then the lines with the plug-in, then the subject box, and
  for a message read the first lines of its body (up to twelve that hold something)
  without the plug-in, read the same way, then with it;
- no interface detail (export names, result codes, flags, icon slots) unless --verbose,
  which adds them in front of the same sections;
- for the samples of the repository, the header lines with the plug-in, the subject box
  and the body's first lines as samples/expected.json says a reader should see them
  (written from the texts the senders wrote), and every message translated or stamped;
- for the mail being sent (demo_host --sent), what a recipient's mailer shows of it
  (tools/demo/recipient_view.py) without the plug-in and with it, as expected.json says.
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

JARGON = re.compile(r"ems_|0x[0-9A-Fa-f]{2}|\bslot\b|\btype \d|\bflags\b|\btranslator \d|"
                    r"TranslateNow|NotTranslated|\(Ok\)")
SECTION = re.compile(r"^== (?P<name>\S+): a message (?:you read|being sent)\n"
                     r"  Without Larkspindle:\n(?P<before>(?:    .*\n)+)"
                     r"  With Larkspindle \([^)\n]+\):\n(?P<after>(?:    .*\n)+)"
                     r"  Subject box: (?P<box>.+)\n"
                     r"(?:  The body without Larkspindle:\n(?P<body_before>(?:    .*\n)+)"
                     r"  The body with Larkspindle:\n(?P<body_after>(?:    .*\n)+))?", re.M)
BODY_LINES = 12


def fail(message):
    sys.exit("demo check: " + message)


def as_the_client_shows(raw):
    """Header bytes as a Windows-1251 program shows them, one text per line; a control
    character other than TAB, or a byte Windows-1251 leaves unassigned, is U+FFFD."""
    lines = raw.decode("cp1251", errors="replace").split("\r\n")
    return [re.sub(r"[\x00-\x08\x0a-\x1f\x7f-\x9f]", "\ufffd", line) for line in lines]


def first_body_lines(message):
    """The body's first lines that hold something, as the mail client shows them."""
    body = message.split(b"\r\n\r\n", 1)[1] if b"\r\n\r\n" in message else b""
    lines = [line for line in body.split(b"\r\n") if line][:BODY_LINES]
    return as_the_client_shows(b"\r\n".join(lines)) if lines else []


def shown_lines(group):
    return [line[4:] for line in group.rstrip("\n").split("\n")] if group else []


def run(wine_run, demo_host, *args):
    done = subprocess.run([wine_run, demo_host, *args], stdout=subprocess.PIPE)
    if done.returncode != 0:
        fail("demo_host %s exited with %d:\n%s" % (" ".join(args), done.returncode,
                                                   done.stdout.decode("utf-8", "replace")))
    if b"\r" in done.stdout:
        fail("the report of demo_host %s holds CR bytes" % " ".join(args))
    try:
        return done.stdout.decode("utf-8")
    except UnicodeDecodeError as e:
        fail("the report is not UTF-8: %s" % e)


def check_sections(report, samples, label):
    sections = list(SECTION.finditer(report))
    names = [m.group("name") for m in sections]
    wanted = sorted(n for n in os.listdir(samples) if n.endswith((".msg", ".eml")))
    if names != wanted:
        fail("%s report: sections for %s, wanted %s" % (label, names, wanted))
    for m in sections:
        with open(os.path.join(samples, m.group("name")), "rb") as f:
            # The mail client keeps CR LF line ends; the demo adds them to a bare LF.
            message = re.sub(rb"(?<!\r)\n", b"\r\n", f.read())
        raw = message.split(b"\r\n\r\n", 1)[0]
        shown = [line[4:] for line in m.group("before").rstrip("\n").split("\n")]
        if shown != as_the_client_shows(raw):
            fail("%s report, %s: the lines without the plug-in are\n%s\nnot the file's\n%s"
                 % (label, m.group("name"), shown, as_the_client_shows(raw)))
        outgoing = "being sent" in m.group(0).split("\n", 1)[0]
        if not outgoing and shown_lines(m.group("body_before")) != first_body_lines(message):
            fail("%s report, %s: the body without the plug-in is\n%s\nnot the file's\n%s"
                 % (label, m.group("name"), shown_lines(m.group("body_before")),
                    first_body_lines(message)))
    if not re.search(r"^%d messages: .* 0 failed$" % len(wanted), report, re.M):
        fail("%s report: no closing count of %d messages with 0 failed" % (label, len(wanted)))
    expected_path = os.path.join(samples, "expected.json")
    if not os.path.exists(expected_path):
        return
    with open(expected_path, encoding="utf-8") as f:
        expected = json.load(f)
    if sorted(expected) != wanted:
        fail("%s lists %s, the folder holds %s" % (expected_path, sorted(expected), wanted))
    for m in sections:
        want = expected[m.group("name")]
        shown = [line[4:] for line in m.group("after").rstrip("\n").split("\n")]
        if shown != want["header"]:
            fail("%s report, %s: with the plug-in the header reads\n%s\nwhere it should read\n%s"
                 % (label, m.group("name"), "\n".join(shown), "\n".join(want["header"])))
        body = shown_lines(m.group("body_after"))
        if body != want.get("body", []):
            fail("%s report, %s: with the plug-in the body reads\n%s\nwhere it should read\n%s"
                 % (label, m.group("name"), "\n".join(body), "\n".join(want.get("body", []))))
        box = m.group("box")
        want_box = ("not used for mail being sent" if want["subject box"] is None
                    else json.dumps(want["subject box"], ensure_ascii=False))
        if box != want_box:
            fail("%s report, %s: the subject box shows %s where it should show %s"
                 % (label, m.group("name"), box, want_box))
    outgoing = sum(1 for n in wanted if expected[n]["subject box"] is None)
    if not re.search(r"^%d messages: %d translated, 0 with nothing to translate, %d sent with "
                     r"the stamp, 0 failed$" % (len(wanted), len(wanted) - outgoing, outgoing),
                     report, re.M):
        fail("%s report: not every sample translated or stamped" % label)


VIEW = re.compile(r"^== (?P<name>\S+): what a recipient's mailer shows of it\n"
                  r"  Without Larkspindle:\n(?P<without>(?:    .*\n)+)"
                  r"  With Larkspindle:\n(?P<with>(?:    .*\n)+)", re.M)


def check_recipient_view(view, samples):
    with open(os.path.join(samples, "expected.json"), encoding="utf-8") as f:
        expected = json.load(f)
    wanted = sorted(n for n, e in expected.items() if "recipient" in e)
    sections = list(VIEW.finditer(view))
    if [m.group("name") for m in sections] != wanted:
        fail("the recipient's view has sections %s, wanted %s:\n%s"
             % ([m.group("name") for m in sections], wanted, view))
    for m in sections:
        want = expected[m.group("name")]["recipient"]
        for key in ("without", "with"):
            shown = [line[4:] for line in m.group(key).rstrip("\n").split("\n")]
            if shown != want[key]:
                fail("%s: a recipient's mailer shows, %s the plug-in,\n%s\nwhere it should show"
                     "\n%s" % (m.group("name"), key, "\n".join(shown), "\n".join(want[key])))


def main(argv):
    if len(argv) != 4:
        fail("usage: check_demo.py WINE_RUN DEMO_HOST SAMPLES_DIR")
    wine_run, demo_host, samples = argv[1:]

    folder = "Z:" + os.path.abspath(samples).replace("/", "\\")
    plain = run(wine_run, demo_host, folder)
    check_sections(plain, samples, "plain")
    jargon = JARGON.search(plain)
    if jargon:
        line = plain[plain.rfind("\n", 0, jargon.start()) + 1:plain.find("\n", jargon.end())]
        fail("the plain report speaks of the interface: %r" % line)

    # Mail being sent, as a recipient's mailer shows it.
    sent = tempfile.mkdtemp(prefix="demo-sent-")
    try:
        run(wine_run, demo_host, "--sent", "Z:" + sent.replace("/", "\\"), folder)
        view = subprocess.run([sys.executable, os.path.join(os.path.dirname(
            os.path.abspath(__file__)), "..", "..", "tools", "demo", "recipient_view.py"), sent],
            stdout=subprocess.PIPE, check=True).stdout.decode("utf-8")
    finally:
        shutil.rmtree(sent)
    check_recipient_view(view, samples)

    verbose = run(wine_run, demo_host, "--verbose", folder)
    check_sections(verbose, samples, "verbose")
    for detail in ("ems_plugin_init -> 0 (Ok)", "flags 0x3004", "flags 0x4E10", "plug-in icon"):
        if detail not in verbose:
            fail("the --verbose report lacks %r" % detail)


if __name__ == "__main__":
    main(sys.argv)
