#!/usr/bin/env python3
"""Checks the relative links of README.md and docs/*.md.

Each link to a file must name one that exists; a link with a #fragment into a
Markdown file (or into the same file) must name one of its headings, as the
heading's anchor is made on a Git forge: lower case, punctuation dropped,
spaces as hyphens. Links with a scheme (https:, mailto:) are left alone, as
are links inside code. A line left by an unresolved merge (<<<<<<<, =======,
>>>>>>>) is a fault too. Prints each fault and exits 1 when there is one.
"""
import pathlib
import re
import sys
import urllib.parse

ROOT = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()

FENCE = re.compile(r"^```.*?^```", re.S | re.M)
CODE = re.compile(r"`[^`\n]*`")
LINK = re.compile(r"\]\(([^)\s]+)\)")
CONFLICT = re.compile(r"^(<{7} |={7}$|>{7} )", re.M)
HEADING = re.compile(r"^#{1,6}\s+(.*?)\s*#*\s*$", re.M)


def anchor(heading):
    text = heading.strip().lower()
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


def anchors(path):
    text = FENCE.sub("", path.read_text(encoding="utf-8"))
    return {anchor(h) for h in HEADING.findall(text)}


def main():
    documents = [ROOT / "README.md", *sorted((ROOT / "docs").glob("*.md"))]
    faults = []
    checked = 0
    for doc in documents:
        for marker in CONFLICT.finditer(doc.read_text(encoding="utf-8")):
            line = doc.read_text(encoding="utf-8").count("\n", 0, marker.start()) + 1
            faults.append(f"{doc.relative_to(ROOT)}:{line}: merge conflict left in the text")
        text = CODE.sub("", FENCE.sub("", doc.read_text(encoding="utf-8")))
        for target in LINK.findall(text):
            if re.match(r"^[a-z][a-z0-9+.-]*:", target, re.I):
                continue
            checked += 1
            where = f"{doc.relative_to(ROOT)}: ({target})"
            file_part, _, fragment = target.partition("#")
            dest = (doc.parent / urllib.parse.unquote(file_part)).resolve() if file_part else doc
            if not dest.exists():
                faults.append(f"{where}: no such file")
            elif fragment and dest.suffix == ".md" and fragment not in anchors(dest):
                faults.append(f"{where}: no heading #{fragment} in {dest.relative_to(ROOT)}")
    for fault in faults:
        print(fault)
    print(f"{len(documents)} documents, {checked} relative links checked, {len(faults)} broken")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
