#!/usr/bin/env python3
"""The help page tools/make_help_page.py writes: README.txt's text and nothing else, each
kind of block in its HTML form, and a page that needs nothing outside itself.

Usage: help_page_test.py SOURCE   (the repository)

The checks here (page_words, readme_words, outside_references) also check the packaged
page (package_test.py).
"""
import html.parser
import os
import re
import sys
import unittest

SOURCE = None
UNDERLINE = re.compile(r"^(=|-)\1{2,}$")
LIST_MARK = re.compile(r"^(\d+\.|-)\s")
# Elements that load or run something.
LOADING = {"script", "img", "link", "iframe", "frame", "frameset", "object", "embed", "applet",
           "base", "form", "input", "audio", "video", "source", "svg", "noscript"}


def make_help_page():
    sys.path.insert(0, os.path.join(SOURCE, "tools"))
    import make_help_page as tool  # noqa: E402
    return tool


class PageReader(html.parser.HTMLParser):
    """The page's visible text, and every element and attribute it holds."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.text, self.tags, self.attributes, self.styles = [], [], [], []
        self.open = []

    def handle_starttag(self, tag, attrs):
        self.tags.append(tag)
        self.attributes.extend((tag, name, value or "") for name, value in attrs)
        if tag not in ("meta", "br", "hr"):
            self.open.append(tag)

    def handle_endtag(self, tag):
        if tag in self.open:
            del self.open[len(self.open) - 1 - self.open[::-1].index(tag):]

    def handle_data(self, data):
        if "style" in self.open:
            self.styles.append(data)
        elif "body" in self.open:
            self.text.append(data)


def read_page(page):
    reader = PageReader()
    reader.feed(page)
    reader.close()
    return reader


def page_words(page):
    """The words a browser shows in the page's body."""
    return " ".join(read_page(page).text).split()


def readme_words(text):
    """The words of README.txt as the page shows them: the title underlines left out, and
    the marks of list items, which the browser draws itself."""
    lines = text.replace("\r\n", "\n").split("\n")
    return " ".join(LIST_MARK.sub("", line) for line in lines
                    if not UNDERLINE.match(line.strip())).split()


def outside_references(page):
    """Whatever in the page would run code or fetch something from outside it."""
    found = []
    if any(ord(ch) > 0x7E for ch in page):
        found.append("a character outside ASCII")
    reader = read_page(page)
    found += ["element <%s>" % tag for tag in reader.tags if tag in LOADING]
    for tag, name, value in reader.attributes:
        if name.startswith("on"):
            found.append("<%s %s>: a script" % (tag, name))
        elif name in ("src", "href", "action", "background", "data", "srcset"):
            # A link within the page is the only reference allowed.
            if not (name == "href" and value.startswith("#")):
                found.append("<%s %s=%r>" % (tag, name, value))
        elif name == "style":
            reader.styles.append(value)
    found += ["style sheet: %s" % m.group(0) for style in reader.styles
              for m in re.finditer(r"url\(|@import|expression\(", style, re.I)]
    if "javascript:" in page.lower():
        found.append("javascript: in the page")
    return found


class HelpPage(unittest.TestCase):
    def setUp(self):
        self.tool = make_help_page()
        with open(os.path.join(SOURCE, "packaging", "README.txt"), encoding="utf-8") as f:
            self.readme = f.read()
        self.page = self.tool.help_page(self.readme, "9.88.77")

    def test_the_page_shows_the_words_of_readme_txt(self):
        words = readme_words(self.readme.replace("@VERSION@", "9.88.77"))
        self.assertGreater(len(words), 1000)
        self.assertEqual(page_words(self.page), words)
        self.assertIn("<title>Larkspindle 9.88.77</title>", self.page)

    def test_the_page_needs_nothing_outside_itself(self):
        self.assertEqual(outside_references(self.page), [])
        self.assertIn('<meta http-equiv="Content-Type" content="text/html; charset=us-ascii">',
                      self.page)
        self.assertTrue(self.page.startswith("<!DOCTYPE html>\r\n"))
        self.assertNotIn("\n", self.page.replace("\r\n", ""), "CR LF line ends only")

    def test_the_outside_check_finds_what_it_looks_for(self):
        inside = "<html><body><p>text</p></body></html>"
        cases = [
            ("a script", "<script>alert(1)</script>", "element <script>"),
            ("a picture", '<img src="settings.png">', "element <img>"),
            ("a style sheet file", '<link rel="stylesheet" href="a.css">', "element <link>"),
            ("a handler", '<p onclick="x()">t</p>', "<p onclick>: a script"),
            ("a link to another file", '<a href="LICENSE">l</a>', "<a href='LICENSE'>"),
            ("a picture from the style", "<style>p { background: url(x.png) }</style>",
             "style sheet: url("),
            ("a picture from a style attribute", '<p style="background:URL(x.png)">t</p>',
             "style sheet: URL("),
            ("a letter outside ASCII", "<p>\u0416</p>", "a character outside ASCII"),
        ]
        self.assertEqual(outside_references(inside), [])
        self.assertEqual(outside_references('<p><a href="#top">up</a></p>'), [])
        for why, piece, finding in cases:
            with self.subTest(why):
                page = inside.replace("<p>text</p>", piece)
                self.assertIn(finding, " | ".join(outside_references(page)))

    def test_each_kind_of_block(self):
        readme = "\n".join([
            "Title @VERSION@", "=====", "",
            "A paragraph over", "two lines.", "",
            "Section", "---", "",
            "    Key    Default", "      indented more", "",
            "1. first item", "   goes on", "2. second", "",
            "- a bullet", "- another", "",
            'Markup: <b> & "q" \u0416\u0451 \u00fc',
        ])
        page = self.tool.help_page(readme, "1.2.3").replace("\r\n", "\n")
        cases = [
            ("the page's title", "<h1>Title 1.2.3</h1>"),
            ("a paragraph", "<p>A paragraph over\ntwo lines.</p>"),
            ("a section's title", "<h2>Section</h2>"),
            ("indented lines as they stand, less what they share",
             "<pre>Key    Default\n  indented more</pre>"),
            ("a numbered list", "<ol>\n<li>first item\ngoes on</li>\n<li>second</li>\n</ol>"),
            ("a bullet list", "<ul>\n<li>a bullet</li>\n<li>another</li>\n</ul>"),
            ("markup and letters outside ASCII as references",
             "<p>Markup: &lt;b&gt; &amp; &quot;q&quot; &#1046;&#1105; &#252;</p>"),
        ]
        for why, fragment in cases:
            with self.subTest(why):
                self.assertIn(fragment, page)
        self.assertEqual(page_words(page), readme_words(readme.replace("@VERSION@", "1.2.3")))
        self.assertNotIn("=====", page)


def main():
    global SOURCE
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    SOURCE = sys.argv[1]
    result = unittest.main(argv=[sys.argv[0], "-v"], exit=False).result
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
