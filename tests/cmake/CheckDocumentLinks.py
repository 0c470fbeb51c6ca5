#!/usr/bin/env python3
"""Fails when the README or a page of docs/ shows a picture that is not there or links to a page
or a section that does not exist.

Usage: CheckDocumentLinks.py ROOT

Reads ROOT/README.md and ROOT/docs/*.md. A picture (an <img src="..."> or ![...](...)) must be a
PNG file; a relative link must name a file, and a "#section" its page's heading of that name (as
the headings' anchors are made: lower case, punctuation dropped, spaces as hyphens). Prints one
line per fault and exits 1; prints the counts and exits 0 otherwise.
"""
import glob
import os
import re
import sys

IMAGE = re.compile(r'<img\s[^>]*src="([^"]+)"|!\[[^\]]*\]\(([^)\s]+)\)')
LINK = re.compile(r'(?<!!)\[[^\]]*\]\(([^)\s]+)\)')
HEADING = re.compile(r"^#+\s+(.*?)\s*$", re.M)


def anchor(title):
    title = re.sub(r"[`*_]", "", title.strip().lower())
    return re.sub(r"[^\w\- ]", "", title).replace(" ", "-")


def main(root):
    pages = [os.path.join(root, "README.md")] + sorted(glob.glob(os.path.join(root, "docs", "*.md")))
    faults, pictures, links = [], 0, 0
    for page in pages:
        text = open(page).read()
        name = os.path.relpath(page, root)
        base = os.path.dirname(page)
        for match in IMAGE.finditer(text):
            target = os.path.join(base, match.group(1) or match.group(2))
            pictures += 1
            try:
                with open(target, "rb") as f:
                    if f.read(8) != b"\x89PNG\r\n\x1a\n":
                        faults.append("%s: %s is not a PNG picture" % (name, os.path.relpath(target, root)))
            except OSError:
                faults.append("%s: the picture %s is missing" % (name, os.path.relpath(target, root)))
        for match in LINK.finditer(text):
            target = match.group(1)
            if re.match(r"^[a-z]+:", target):
                continue
            links += 1
            path, _, section = target.partition("#")
            path = os.path.join(base, path) if path else page
            if not os.path.exists(path):
                faults.append("%s: the link %s names no file" % (name, target))
            elif section and path.endswith(".md"):
                if section not in {anchor(h) for h in HEADING.findall(open(path).read())}:
                    faults.append("%s: the link %s names no section of its page" % (name, target))
    for fault in faults:
        print(fault)
    if faults:
        return 1
    print("%d pages, %d pictures, %d links" % (len(pages), pictures, links))
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print("usage: CheckDocumentLinks.py ROOT")
        sys.exit(2)
    sys.exit(main(sys.argv[1]))
