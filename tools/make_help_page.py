#!/usr/bin/env python3
"""Writes Larkspindle.html, the help page the settings dialog's Help opens, from the user
documentation in packaging/README.txt: the same text, as a web page.

    make_help_page.py SOURCE TARGET VERSION

The page is one file with nothing outside it: no scripts, no pictures, no style sheet or
link to another file, plain HTML that any browser of the last twenty years shows. It is
ASCII: every other character is written as a numeric character reference.

README.txt is read as blocks of lines between empty lines:
- a line underlined with = or - is a title (= the page's, - a section's);
- a block whose lines are all indented is kept as it stands (tables, examples, lists of
  files), less the indentation they share;
- a block of items that start with "1.", "2.", ... or with "- " is a list, each item with
  the indented lines that follow it;
- any other block is a paragraph.
@VERSION@ becomes VERSION, as in the package's texts.
"""
import re
import sys

UNDERLINE = re.compile(r"^(=|-)\1{2,}$")
NUMBERED = re.compile(r"^\d+\.\s")
BULLET = re.compile(r"^-\s")

STYLE = """body { font-family: Tahoma, Verdana, Arial, sans-serif; font-size: 90%;
       max-width: 46em; margin: 1em auto; padding: 0 1em; color: #000; background: #fff; }
h1 { font-size: 150%; }
h2 { font-size: 120%; margin-top: 1.5em; border-bottom: 1px solid #999; }
pre { background: #f2f2f2; padding: 0.5em; }"""


def escape(text):
    """HTML text in ASCII: the markup characters and every non-ASCII one as references."""
    out = []
    for ch in text:
        if ch == "&":
            out.append("&amp;")
        elif ch == "<":
            out.append("&lt;")
        elif ch == ">":
            out.append("&gt;")
        elif ch == '"':
            out.append("&quot;")
        elif ord(ch) > 0x7E or (ord(ch) < 0x20 and ch not in "\n"):
            out.append("&#%d;" % ord(ch))
        else:
            out.append(ch)
    return "".join(out)


def blocks(text):
    """The lines of each block between empty lines, titles split off as blocks of their own."""
    found, current = [], []
    lines = text.split("\n")
    i = 0
    while i < len(lines):
        line = lines[i].rstrip()
        underlined = (i + 1 < len(lines) and line.strip() and not UNDERLINE.match(line)
                      and UNDERLINE.match(lines[i + 1].strip()))
        if underlined or not line.strip():
            if current:
                found.append(current)
                current = []
            if underlined:
                found.append([line, lines[i + 1].strip()])
                i += 1
        else:
            current.append(line)
        i += 1
    if current:
        found.append(current)
    return found


def indent(line):
    return len(line) - len(line.lstrip(" "))


def list_items(block, start):
    """The items of a list block: each starting line and the lines that follow it."""
    items = []
    for line in block:
        if start.match(line):
            items.append([start.sub("", line, count=1)])
        else:
            items[-1].append(line.strip())
    return items


def render_block(block):
    if len(block) == 2 and UNDERLINE.match(block[1]):
        tag = "h1" if block[1][0] == "=" else "h2"
        return "<%s>%s</%s>" % (tag, escape(block[0].strip()), tag)
    if all(indent(line) > 0 for line in block):
        shared = min(indent(line) for line in block)
        return "<pre>%s</pre>" % escape("\n".join(line[shared:] for line in block))
    for start, tag in ((NUMBERED, "ol"), (BULLET, "ul")):
        if start.match(block[0]):
            items = ["<li>%s</li>" % escape("\n".join(item)) for item in list_items(block, start)]
            return "<%s>\n%s\n</%s>" % (tag, "\n".join(items), tag)
    return "<p>%s</p>" % escape("\n".join(line.strip() for line in block))


def help_page(text, version):
    text = text.replace("\r\n", "\n").replace("@VERSION@", version)
    parts = blocks(text)
    title = parts[0][0].strip() if parts and len(parts[0]) == 2 else "Larkspindle"
    body = "\n".join(render_block(block) for block in parts)
    page = ("<!DOCTYPE html>\n<html>\n<head>\n"
            '<meta http-equiv="Content-Type" content="text/html; charset=us-ascii">\n'
            "<title>%s</title>\n<style type=\"text/css\">\n%s\n</style>\n</head>\n"
            "<body>\n%s\n</body>\n</html>\n") % (escape(title), STYLE, body)
    # For Windows users, like the package's texts.
    return page.replace("\n", "\r\n")


def main(argv):
    if len(argv) != 4:
        sys.exit("usage: make_help_page.py SOURCE TARGET VERSION")
    with open(argv[1], encoding="utf-8", newline="") as source:
        text = source.read()
    page = help_page(text, argv[3])
    with open(argv[2], "w", encoding="ascii", newline="") as target:
        target.write(page)


if __name__ == "__main__":
    main(sys.argv)
