#!/usr/bin/env python3
"""The release package test, in two steps that ctest runs in order.

build SOURCE WORK
    Runs scripts/release.sh twice, in two different build folders; the two zips must be
    byte-identical. Unpacks the zip into WORK/unpacked and checks that it holds exactly
    the package's files, that README.txt lists every key of the example settings file
    with the same default, that every title in README.txt and CHANGES.txt is underlined
    to its length, that Larkspindle.html shows the words of README.txt and needs nothing
    outside itself, and that settings.png is the picture drawn with Wine's own fonts.
host WINE_RUN PACKAGE_HOST WORK
    Runs the test host in WORK/unpacked, where it loads that Larkspindle.dll, and has it
    translate a message with an encoded subject; the output must be the message with the
    subject decoded to Windows-1251 (as Python's codecs decode it) and nothing else changed.
"""
import base64
import hashlib
import os
import re
import shutil
import subprocess
import sys
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from help_page_test import outside_references, page_words, readme_words  # noqa: E402

PACKAGE_FILES = sorted(
    ["Larkspindle.dll", "README.txt", "Larkspindle.html", "Larkspindle.INI", "LICENSE",
     "CHANGES.txt", "settings.png"]
)


# The picture scripts/render-dialog.sh draws: the caption's close button from Marlett and
# the labels in MS Sans Serif, Wine's own fonts (the earlier one, 276 x 258, showed the
# close button as the letter "r"), the last check box wide enough for its label (the one
# before, 4299d957..., showed it cut), the later options' group below the first six (the
# one before, 276 x 277, 27cf7b12..., had the six alone). Redrawing the dialog means
# recording the new one here.
PICTURE_SIZE = (276, 441)
PICTURE_SHA256 = "bbb26c04f4ea3f7a02a482e9b9294e37c119863f3a579616fc818177f84137ec"
UNDERLINE = re.compile(r"^(=|-)\1*$")


def fail(message):
    sys.exit("package test: " + message)


def fresh_folder(path):
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


def read_version(source):
    with open(os.path.join(source, "resources", "version.h")) as header:
        match = re.search(r'^#define LSP_VERSION_TEXT "([^"]+)"$', header.read(), re.M)
    if not match:
        fail("no LSP_VERSION_TEXT in resources/version.h")
    return match.group(1)


def build(source, work):
    fresh_folder(work)
    name = "Larkspindle-%s.zip" % read_version(source)
    zips = []
    for run in ("first", "second"):
        dist = os.path.join(work, "dist-" + run)
        subprocess.run(
            ["bash", os.path.join(source, "scripts", "release.sh"),
             "--build-dir", os.path.join(work, "build-" + run), "--dist-dir", dist],
            check=True)
        with open(os.path.join(dist, name), "rb") as package:
            zips.append(package.read())
    if zips[0] != zips[1]:
        fail("two runs of the release command wrote different zips")

    unpacked = fresh_folder(os.path.join(work, "unpacked"))
    with zipfile.ZipFile(os.path.join(work, "dist-first", name)) as package:
        package.extractall(unpacked)
    found = sorted(os.listdir(unpacked))
    if found != PACKAGE_FILES:
        fail("the package holds %s, not %s" % (found, PACKAGE_FILES))

    with open(os.path.join(unpacked, "Larkspindle.INI"), newline="") as ini:
        settings = re.findall(r"^(\w+)=(\d+)\r$", ini.read(), re.M)
    with open(os.path.join(unpacked, "README.txt")) as readme:
        text = readme.read()
    if not settings:
        fail("the example Larkspindle.INI holds no settings")
    for key, default in settings:
        if not re.search(r"^\s+%s\s+%s\s" % (key, default), text, re.M):
            fail("README.txt does not list %s with its default %s" % (key, default))

    for name in ("README.txt", "CHANGES.txt"):
        with open(os.path.join(unpacked, name), newline="") as f:
            lines = f.read().split("\r\n")
        titles = 0
        for title, line in zip(lines, lines[1:]):
            if len(line) >= 3 and UNDERLINE.match(line) and title.strip():
                titles += 1
                if len(line) != len(title):
                    fail("%s: the underline of %r is %d characters long, the title %d"
                         % (name, title, len(line), len(title)))
        if titles == 0 or "@VERSION@" in "".join(lines):
            fail("%s: no underlined title, or the version not filled in" % name)

    # One source, two renderings: the help page says what README.txt says.
    with open(os.path.join(unpacked, "Larkspindle.html"), "rb") as f:
        page = f.read().decode("ascii", "replace")
    if page_words(page) != readme_words(text):
        fail("Larkspindle.html does not show the words of README.txt")
    if outside_references(page):
        fail("Larkspindle.html reaches outside itself: %s" % "; ".join(outside_references(page)))

    with open(os.path.join(unpacked, "settings.png"), "rb") as f:
        picture = f.read()
    # A PNG's IHDR chunk: width and height, big-endian, at bytes 16 to 24.
    size = (int.from_bytes(picture[16:20], "big"), int.from_bytes(picture[20:24], "big"))
    digest = hashlib.sha256(picture).hexdigest()
    if picture[:8] != b"\x89PNG\r\n\x1a\n" or size != PICTURE_SIZE or digest != PICTURE_SHA256:
        fail("settings.png (%d x %d, sha256 %s) is not the picture of the dialog drawn with "
             "Wine's own fonts (%d x %d, %s)" % (size + (digest,) + PICTURE_SIZE + (PICTURE_SHA256,)))


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def host(wine_run, package_host, work):
    unpacked = os.path.join(work, "unpacked")
    config = fresh_folder(os.path.join(work, "config"))
    shutil.copy(os.path.join(unpacked, "Larkspindle.INI"), config)

    subject = "Привет, мир"
    encoded = base64.b64encode(subject.encode("koi8-r")).decode("ascii")
    header = [
        b"From: sender@example.org",
        b"To: reader@example.org",
        b"Subject: =?koi8-r?B?" + encoded.encode("ascii") + b"?=",
        b"MIME-Version: 1.0",
        b"Content-Type: text/plain; charset=koi8-r",
    ]
    body = "Тело письма."
    message = b"\r\n".join(header) + b"\r\n\r\n" + body.encode("koi8-r") + b"\r\n"
    # The subject and the body, as the packaged settings file has it, in Windows-1251.
    header[2] = b"Subject: " + subject.encode("cp1251")
    expected = b"\r\n".join(header) + b"\r\n\r\n" + body.encode("cp1251") + b"\r\n"

    source = os.path.join(work, "message-in.txt")
    target = os.path.join(work, "message-out.txt")
    with open(source, "wb") as out:
        out.write(message)
    if os.path.exists(target):
        os.remove(target)
    run = subprocess.run(
        [wine_run, package_host, windows_path(config), windows_path(source), windows_path(target)],
        cwd=unpacked)
    if run.returncode != 0:
        fail("the test host failed with exit code %d" % run.returncode)
    with open(target, "rb") as translated:
        got = translated.read()
    if got != expected:
        fail("translated message\n%r\nwanted\n%r" % (got, expected))


def main(argv):
    if len(argv) == 4 and argv[1] == "build":
        build(argv[2], argv[3])
    elif len(argv) == 5 and argv[1] == "host":
        host(argv[2], argv[3], argv[4])
    else:
        fail("usage: package_test.py build SOURCE WORK | host WINE_RUN PACKAGE_HOST WORK")


if __name__ == "__main__":
    main(sys.argv)
