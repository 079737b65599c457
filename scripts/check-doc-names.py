#!/usr/bin/env python3
"""Checks that every code name the developer docs write in backticks exists in the tree.

    scripts/check-doc-names.py [DOC...]      (default: docs/*.md)

A backticked text is taken for a code name when it looks like one: an identifier written
as code writes it (CamelCase, kConstant, snake_case, UPPER_CASE), possibly called (`F()`,
`F(args)`) or qualified (`A::B`, `a.b`), or a path (`decode/scanner.h`, `message_stream.*`).
Each identifier must occur as a word in a tracked file outside docs/ (or be a name the
build makes of a file name, as the fuzz targets' and tests'), each path must name a
tracked file or folder (a bare file name anywhere in the tree; `Suite.*` is a test suite,
a leading `_` or `*` a suffix). Paths under build/ and texts that are no path of the tree
(`text/html`) are left alone, as are plain words, options' values, commands and bytes.
Names of the platform and the records' names of earlier trees are listed below. Prints
each missing name with its place and exits 1 when there is one.
"""
import fnmatch
import glob
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
IDENTIFIER = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
# The extensions of the tree's own files, for names written without a folder.
# Names the docs use that are not the tree's: the platform's and the C library's, and in
# the reliability records the files and functions of the tree each run was made on (the
# record says which commit).
NOT_OURS = {
    "docs/PERFORMANCE.md": {"copy_file_range"},
    "docs/RELIABILITY.md": {"WH_CALLWNDPROC", "WM_SHOWWINDOW"},
}
EARLIER_TREES = {
    "docs/RELIABILITY.md": {
        "decode/qb.cpp", "decode/byte_search.h", "byte_search.h", "translate/file_pass.cpp",
        "RunHeaderPass", "WriteDecodedPiece", "StartsWithClosedWord", "RawTextCharset",
        "RepairedRawTextCharset", "StoreWritesSixKeysAsZeroOrOne",
        "StoreLeavesTheHandWrittenKeysAlone", "OkWritesTheSixKeysAsZeroOrOne",
    },
}
EXTENSIONS = (".h", ".cpp", ".py", ".sh", ".txt", ".md", ".dot", ".svg", ".cmake", ".json",
              ".rc", ".def", ".in", ".INI", ".ini", ".eml", ".png", ".ico")


def code_like(word):
    """Whether an identifier reads as a name in code rather than as a word or an acronym."""
    if len(word) < 3:
        return False
    if re.fullmatch(r"k[A-Z][A-Za-z0-9]*", word):
        return True
    if "_" in word.strip("_"):
        return True
    # CamelCase: an upper-case letter after a lower-case one.
    return re.search(r"[a-z][A-Z]", word) is not None


def tracked_files():
    out = subprocess.run(["git", "-C", ROOT, "ls-files", "-co", "--exclude-standard"],
                         capture_output=True, text=True, check=True).stdout
    return [name for name in out.splitlines() if os.path.isfile(os.path.join(ROOT, name))]


def code_words(files):
    """The identifiers of the tree, and the file names its files name (generated ones)."""
    words = set()
    for name in files:
        # The build names targets after files: fuzz_<name> of <name>_fuzz.cpp.
        stem = os.path.splitext(os.path.basename(name))[0]
        words.update({stem, re.sub(r"_[a-z]+$", "", stem)})
        if name.startswith("docs/") or name.endswith((".png", ".ico", ".svg", ".eml")):
            continue
        try:
            with open(os.path.join(ROOT, name), encoding="utf-8", errors="replace") as f:
                text = f.read()
            words.update(IDENTIFIER.findall(text))
            words.update(re.findall(r"[A-Za-z0-9_-]+\.[a-z]+", text))
        except OSError:
            continue
    return words


def path_exists(text, files, folders, words):
    if text.startswith("_"):
        text = "*" + text
    if any(ch in text for ch in "*?["):
        return any(fnmatch.fnmatch(name, text) or fnmatch.fnmatch(name, "*/" + text)
                   for name in files)
    text = text.rstrip("/")
    if text in folders or text in files or os.path.exists(os.path.join(ROOT, text)):
        return True
    return any(name.endswith("/" + text) for name in files) or ("/" not in text and
                                                                 text in words)


def names_in(span, top):
    """The names a backticked text holds: ('path', p) or ('word', w) pairs; none for texts
    that are not code names. `top`: the tree's top-level folders."""
    text = span.strip()
    if not text or " " in text or "=" in text or text.startswith(("-", "0x", "\\")):
        return []
    suite = re.fullmatch(r"([A-Za-z_][A-Za-z0-9_]*)\.\*", text)
    if suite:
        return [("word", suite.group(1))]
    if "/" in text or text.endswith(EXTENSIONS) or text.endswith(".*"):
        if not re.fullmatch(r"[A-Za-z0-9_./*-]+", text) or text.startswith("/"):
            return []
        if "/" in text and text.split("/", 1)[0] not in top:
            return []  # build output, a MIME type, another system's path
        return [("path", text)]
    # A call or a declaration: the name before the parenthesis.
    text = re.sub(r"\(.*\)?$", "", text)
    if not re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*((::|\.|->)[A-Za-z_][A-Za-z0-9_]*)*", text):
        return []
    return [("word", w) for w in re.split(r"::|\.|->", text) if code_like(w)]


def main():
    docs = sys.argv[1:] or sorted(glob.glob(os.path.join(ROOT, "docs", "*.md")))
    files = tracked_files()
    folders = {os.path.dirname(name) for name in files}
    words = code_words(files)
    top = {name.split("/", 1)[0] for name in files if "/" in name} - {"build"}
    missing = 0
    for doc in docs:
        known = NOT_OURS.get(os.path.relpath(doc, ROOT), set()) | EARLIER_TREES.get(
            os.path.relpath(doc, ROOT), set())
        with open(doc, encoding="utf-8") as f:
            lines = f.read().splitlines()
        in_fence = False
        for number, line in enumerate(lines, 1):
            if line.lstrip().startswith("```"):
                in_fence = not in_fence
                continue
            if in_fence:
                continue
            for span in re.findall(r"`([^`]+)`", line):
                for kind, name in names_in(span, top):
                    if name in known:
                        continue
                    if kind == "path":
                        found = path_exists(name, files, folders, words)
                    else:
                        found = name in words or (name.startswith("_") and any(
                            word.endswith(name) for word in words))
                    if not found:
                        print("%s:%d: `%s` names %s, which the tree does not have"
                              % (os.path.relpath(doc, ROOT), number, span, name))
                        missing += 1
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
