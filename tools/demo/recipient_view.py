#!/usr/bin/env python3
"""What a recipient's mailer shows of the mail the demo sends: Python's email package (its
default policy, as a modern mailer reads) reads each outgoing message as the mail client
wrote it, which is what goes out without the plug-in, and as Larkspindle sent it.

    recipient_view.py FOLDER

FOLDER holds, for each outgoing message NAME, NAME (as written) and NAME.sent (as sent
with the plug-in): demo_host --sent FOLDER leaves them there. Prints, in UTF-8, a section
for each: the senders and recipients, the subject, each line of text and each
attachment's name, without Larkspindle and with it.
"""
import email
import email.policy
import os
import sys


def view(raw):
    msg = email.message_from_bytes(raw, policy=email.policy.default)
    lines = []
    for field in ("From", "To", "Cc"):
        if msg[field] is not None:
            lines.append("%s: %s" % (field, ", ".join(
                "%s <%s>" % (a.display_name, a.addr_spec) if a.display_name else a.addr_spec
                for a in msg[field].addresses)))
    if msg["Subject"] is not None:
        lines.append("Subject: " + str(msg["Subject"]))
    for part in msg.walk():
        if part.is_multipart():
            continue
        if part.get_filename() is not None:
            lines.append("Attachment: " + part.get_filename())
        elif part.get_content_maintype() == "text":
            lines += ["Text: " + line for line in part.get_content().splitlines() if line]
    # A character the terminal could take for a command is shown as a box.
    return ["".join(c if c >= " " or c == "\t" else "\ufffd" for c in line) for line in lines]


def main(argv):
    if len(argv) != 2:
        sys.exit("usage: recipient_view.py FOLDER")
    folder = argv[1]
    out = []
    for name in sorted(n for n in os.listdir(folder) if n + ".sent" in os.listdir(folder)):
        with open(os.path.join(folder, name), "rb") as f:
            written = f.read()
        with open(os.path.join(folder, name + ".sent"), "rb") as f:
            sent = f.read()
        out.append("== %s: what a recipient's mailer shows of it" % name)
        out.append("  Without Larkspindle:")
        out += ["    " + line for line in view(written)]
        out.append("  With Larkspindle:")
        out += ["    " + line for line in view(sent)]
        out.append("")
    sys.stdout.buffer.write(("\n".join(out) + "\n").encode("utf-8"))


if __name__ == "__main__":
    main(sys.argv)
